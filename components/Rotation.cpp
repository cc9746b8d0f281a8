#include "components/Rotation.h"

#include "platform/core/engine.h"

TIDY_REGISTER(Rotation);

void Rotation::start() {
  // A turn about the object's own z axis is a turn of its local z angle.
  eng::Vec3 e = object().local_euler();
  e.z += 5;
  object().set_local_euler(e);
  engine().tweens().rotate_to(
      object(), {{"z", -15000}, {"speed", 20}, {"delay", 0}, {"easetype", "linear"}, {"looptype", "none"}});
}
