/*
 * One linear pingPong request carries the whole motion, with no per-frame code here.
 */
#include "components/ArrowEffect.h"

#include "platform/core/engine.h"

TIDY_REGISTER(ArrowEffect);

void ArrowEffect::start() {
  engine().tweens().scale_to(
      object(), {{"x", 0.98}, {"speed", 0.1}, {"delay", 0}, {"easetype", "linear"}, {"looptype", "pingPong"}});
}
