// DragMixIngredients: follows the pointer like Drag, and offers the test that retires an
// ingredient dropped into the mixing place: doBasicCollison. Inside the place (strictly) it hides
// the scene's "Arrow" (that exact name: a scene that uses this behaviour supplies its own
// "Arrow"), switches off and removes this behaviour and the object's box collider, and sinks the
// object and what is below it 50 places in the sorting order. Nothing calls the test by itself:
// a subscriber of the release, say, does.
#pragma once
#include "components/drag_follow.h"
#include "components/region.h"
#include "platform/core/registry.h"

class DragMixIngredients : public mech::DragFollow {
 public:
  static constexpr const char* kClassName = "DragMixIngredients";
  static void reflect(eng::Reflect<DragMixIngredients>&) {}

  // The mixing place, in world coordinates.
  static constexpr mech::Region kMixPlace{1.16f, 2.31f, 0.67f, 2.55f};

  // True when the object is in the mixing place and has been retired; false changes nothing.
  bool doBasicCollison();
  // Adds i to the sorting order of the object and of every active object below it, in
  // hierarchy order: its sprite's order, else its tiled sprite's, else nothing.
  void changeOrder(int i);
};
