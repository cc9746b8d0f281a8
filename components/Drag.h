// Drag: the object follows the pointer (the scheme of drag_follow.h), nothing more. A scene
// puts it on anything a child may push around; others hear about the pointer through the
// three notification lists.
#pragma once
#include "components/drag_follow.h"
#include "platform/core/registry.h"

class Drag : public mech::DragFollow {
 public:
  static constexpr const char* kClassName = "Drag";
  static void reflect(eng::Reflect<Drag>&) {}
};
