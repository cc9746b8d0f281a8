// A timed turn that an owner may start: the routine slideEffect(angle, time, speed, axis)
// waits 0.5 s, turns the object to `angle` about `axis` ("x", "y" or "z") at `speed`, waits
// `time` seconds and removes the object's SlideEffect. isSlideEffectDone (shared by every copy)
// is false from the routine's start until the turn completes; a turn that outlasts `time`
// finds no receiver for its completion, and the flag stays false.
// The behaviour has no effect of its own when it starts or on any frame.
#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

class SlideEffect : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "SlideEffect";
  static void reflect(eng::Reflect<SlideEffect>& r) {
    r.method("rotateDone", &SlideEffect::rotateDone);
    r.field("angle", &SlideEffect::angle);
    r.field("time", &SlideEffect::time);
    r.field("speed", &SlideEffect::speed);
    r.field("axis", &SlideEffect::axis);
  }

  SlideEffect() = default;
  SlideEffect(float angle_, float time_, float speed_, std::string axis_)
      : angle(angle_), time(time_), speed(speed_), axis(std::move(axis_)) {}

  float angle = 0;
  float time = 0;
  float speed = 0;
  std::string axis;
  // Shared by every copy, one per run (kept by the engine).
  static bool& isSlideEffectDone(eng::Engine& engine);

  // The turn routine; start it with start_routine().
  eng::Routine slideEffect(float angle_, float time_, float speed_, std::string axis_);
  // Completion call of the turn.
  void rotateDone();
};
