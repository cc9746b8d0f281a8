// RotateAxix: a knob. The object turns about the world z axis with the pointer, around its own
// centre, keeping the angle at which it was grabbed (so grabbing never makes it jump).
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class RotateAxix : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "RotateAxix";
  static void reflect(eng::Reflect<RotateAxix>&) {}

  // Pointer direction minus the object's own angle, in degrees, taken on pointer down.
  float baseAngle = 0;

  void pointer_down() override;
  void pointer_drag() override;

 private:
  // Degrees from the object's centre to the pointer on screen, counter-clockwise as in the world.
  float pointer_angle() const;
};
