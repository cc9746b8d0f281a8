/*
 * Submits one ping-pong move whose far end is fixed from the position at start.
 */
#include "components/LeftArrowEffect.h"

#include "platform/core/engine.h"

TIDY_REGISTER(LeftArrowEffect);

void LeftArrowEffect::start() {
  const eng::Vec3 p = object().position();
  // An object at x 3 swings between 3 and 3.2.
  engine().tweens().move_to(object(), {{"position", eng::Vec3{p.x + 0.2f, p.y, 0}},
                                       {"time", 0.5},
                                       {"delay", 0},
                                       {"easetype", "easeOutSine"},
                                       {"looptype", "pingPong"}});
}
