#include "components/ScrollScript.h"

#include "platform/core/engine.h"

TIDY_REGISTER(ScrollScript);

void ScrollScript::update() {
  const float dt = engine().delta_time();
  const eng::Vec3 step{speed.x * direction.x * dt, speed.y * direction.y * dt, 0};
  // Own axes: the step turns with the object (its scale does not stretch it).
  const eng::Vec3 world_step = object().world_rotation() * step;
  object().set_position(object().position() + world_step);
}
