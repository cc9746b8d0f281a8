/*
 * Submits one ping-pong scale tween at start; z is not part of the request.
 */
#include "components/ScaleBtnEffect.h"

#include "platform/core/engine.h"

TIDY_REGISTER(ScaleBtnEffect);

void ScaleBtnEffect::start() {
  engine().tweens().scale_to(
      object(),
      {{"x", 1.1}, {"y", 1.02}, {"time", 0.5}, {"delay", 0}, {"easetype", "easeOutElastic"}, {"looptype", "pingPong"}});
}
