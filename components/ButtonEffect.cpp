#include "components/ButtonEffect.h"

#include "platform/core/engine.h"

TIDY_REGISTER(ButtonEffect);

void ButtonEffect::start() {
  // A turn about the object's own z axis is a turn of its local z angle.
  eng::Vec3 e = object().local_euler();
  e.z += 5;
  object().set_local_euler(e);
  engine().tweens().rotate_to(
      object(), {{"z", -5}, {"speed", 45}, {"delay", 0}, {"easetype", "linear"}, {"looptype", "pingPong"}});
}
