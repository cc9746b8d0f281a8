// Drag: the object follows the pointer (the scheme of drag_follow.h), nothing more. A scene
// puts it on anything a child may push around; others hear about the pointer through the
// three notification lists.
#pragma once
#include "components/action_event.h"
#include "platform/behaviour.h"
#include "platform/registry.h"

class Drag : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "Drag";
  static void reflect(eng::Reflect<Drag>&) {}

  eng::Vec3 screenPoint{};  // depth of the pointer's world point; nothing sets it, so 0
  eng::Vec3 offset{};       // object position - pointer world point, taken on pointer down
  mech::ActionEvent ActionDownEvent, ActionMoveEvent, ActionUpEvent;

  void pointer_down() override;
  void pointer_drag() override;
  void pointer_up() override;
};
