/*
 * Blinks a sprite from a routine that start launches only if there is a sprite.
 */
#include "components/ReadyEffect.h"

#include "platform/core/engine.h"

TIDY_REGISTER(ReadyEffect);

void ReadyEffect::start() {
  if (!object().sprite) {
    engine().log().error("ReadyEffect on \"" + object().name() + "\": the object has no sprite to blink");
    return;
  }
  start_routine(ready());
}

eng::Routine ReadyEffect::ready() {
  for (;;) {
    co_await eng::wait_seconds(0.2);
    // Tested again after each wait, as the sprite may have gone meanwhile; white replaces any
    // tint.
    if (object().sprite) object().sprite->color = {1, 1, 1, 1};
    co_await eng::wait_seconds(0.2);
    if (object().sprite) object().sprite->color = {1, 1, 1, 0};
  }
}
