// A flicker: the object's sprite turns invisible, then opaque, each for a random time from 0 to
// 1 s, for as long as the behaviour stays attached and its object active. The colour it sets is
// plain white, so it replaces any tint the sprite had.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class BlinkEffect : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "BlinkEffect";
  static void reflect(eng::Reflect<BlinkEffect>& r) { r.field("time", &BlinkEffect::time); }

  float time = 0;  // length in seconds of the wait now under way, drawn at random

  void start() override;

 private:
  eng::Routine blink();
};
