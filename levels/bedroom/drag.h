// drag: the bedroom's drag tool. The level script attaches one to the object the child may move
// now: the vacuum, the towel, each of the seven cosmetics, the chair parts one after another.
//
// It follows the pointer (drag_follow.h) and then, by the object's name, tests the object's new
// position against that object's target regions (strictly inside, region.h):
//   "vacume"     three carpet patches in the close-up, each faded by 0.015 a frame; all three
//                gone calls hide_dust. The vacuum hums while held and stops on release.
//   "towel"      two patches of wall dust, each faded by 0.02 a frame; both gone: remove_towel.
//   cosmetics    the shelf: the item is placed at once (turned, halved, moved: place.h) and
//                counted in chair_count; the seventh calls chair_arrow.
//   chair parts  the chair frame: the part's set_wood step, and the next part becomes draggable.
// Released, the object snaps back to its home (a local position). A placed item or a finished
// tool has lost its drag by then, so it stays where it is. The fading counters live here, one
// set per instance, and only go down.
#pragma once
#include "components/drag_follow.h"
#include "platform/core/registry.h"

class drag : public mech::DragFollow {
 public:
  static constexpr const char* kClassName = "drag";
  static void reflect(eng::Reflect<drag>&) {}

  float alpha = 1.0f;  // what is left of "carpet_dust1"
  float beta = 1.0f;   // "carpet_dust2"
  float gema = 1.0f;   // "carpet_dust3"
  float dust = 1.0f;   // "walldust1"
  float dust1 = 1.0f;  // "walldust2"
  int count = 0;       // only ever shown in a log line

  // The name cases of a drag frame, on the object's position as it stands now (the drag frame
  // runs them right after following the pointer).
  void reach_targets() override;

 private:
  void on_press() override;
  void on_release() override;
  void vacuum(eng::Vec3 at);
  void towel(eng::Vec3 at);
  void put_on_shelf(eng::Vec3 at);
  void fit_chair_part(eng::Vec3 at);
};
