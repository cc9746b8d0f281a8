/*
 * Submits one ping-pong move whose far end is fixed from the position at start.
 */
#include "components/UpArrowEffect.h"

#include "platform/core/engine.h"

TIDY_REGISTER(UpArrowEffect);

void UpArrowEffect::start() {
  const eng::Vec3 p = object().position();
  // An object at y 2 swings between 2 and 2.2.
  engine().tweens().move_to(object(), {{"position", eng::Vec3{p.x, p.y + 0.2f, 0}},
                                       {"time", 0.5},
                                       {"delay", 0},
                                       {"easetype", "easeOutSine"},
                                       {"looptype", "pingPong"}});
}
