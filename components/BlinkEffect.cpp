#include "components/BlinkEffect.h"

#include "platform/core/engine.h"

TIDY_REGISTER(BlinkEffect);

void BlinkEffect::start() {
  if (!object().sprite) {
    engine().log().error("BlinkEffect on \"" + object().name() + "\": the object has no sprite to blink");
    return;
  }
  start_routine(blink());
}

// Hidden for a random while, shown for a random while, and again; each round draws both
// lengths anew.
eng::Routine BlinkEffect::blink() {
  for (;;) {
    if (object().sprite) object().sprite->color = {1, 1, 1, 0};
    time = engine().random().value();
    co_await eng::wait_seconds(time);
    if (object().sprite) object().sprite->color = {1, 1, 1, 1};
    time = engine().random().value();
    co_await eng::wait_seconds(time);
  }
}
