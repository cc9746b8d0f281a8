/*
 * Hands one looping turn to the tween facility, with no per-frame work here.
 */
#include "components/LoopRotate.h"

#include "platform/core/engine.h"

TIDY_REGISTER(LoopRotate);

void LoopRotate::start() {
  engine().tweens().rotate_to(
      object(), {{"z", -1080}, {"speed", 45}, {"delay", 0}, {"easetype", "linear"}, {"looptype", "loop"}});
}
