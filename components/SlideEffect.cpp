/*
 * Runs a delayed turn as a routine and tracks its completion in a flag held by the engine's
 * services, shared by all copies.
 */
#include "components/SlideEffect.h"

#include "platform/core/engine.h"

TIDY_REGISTER(SlideEffect);

namespace {

// Starts true, so before any slide has run the flag reads as done.
struct SlideDone {
  bool isSlideEffectDone = true;
};

}  // namespace

bool& SlideEffect::isSlideEffectDone(eng::Engine& engine) {
  return engine.services().get<SlideDone>().isSlideEffectDone;
}

eng::Routine SlideEffect::slideEffect(float angle_, float time_, float speed_, std::string axis_) {
  // Cleared before the first wait, so the half-second delay already counts as sliding.
  isSlideEffectDone(engine()) = false;
  co_await eng::wait_seconds(0.5);
  engine().tweens().rotate_to(object(), {{axis_, angle_},
                                         {"time", time_},
                                         {"speed", speed_},
                                         {"oncomplete", "rotateDone"},
                                         {"oncompletetarget", &object()}});
  co_await eng::wait_seconds(time_);
  object().remove<SlideEffect>();
}

void SlideEffect::rotateDone() { isSlideEffectDone(engine()) = true; }
