#include "components/RotateAxix.h"

#include <cmath>

#include "platform/core/engine.h"

TIDY_REGISTER(RotateAxix);

float RotateAxix::pointer_angle() const {
  const eng::Vec3 s = engine().camera().world_to_screen(object().position());
  const eng::Vec3 m = engine().input().pointer_screen();
  // Screen pixels run downwards; the angle is taken with y up, so it turns the way the world does.
  return std::atan2(s.y - m.y, m.x - s.x) * eng::kRadToDeg;
}

void RotateAxix::pointer_down() {
  engine().log().info("123");
  const eng::Vec3 right = object().world_rotation() * eng::Vec3{1, 0, 0};
  const float r = std::atan2(right.y, right.x) * eng::kRadToDeg;
  baseAngle = pointer_angle() - r;
}

void RotateAxix::pointer_drag() { object().set_euler({0, 0, pointer_angle() - baseAngle}); }
