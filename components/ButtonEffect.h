// A wobble: the object turns +5 degrees about its own z axis at once, then swings to -5 degrees
// and back at 45 degrees a second, without end.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class ButtonEffect : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "ButtonEffect";
  static void reflect(eng::Reflect<ButtonEffect>&) {}
  // Submits the effect's one endless tween request for its own object.
  void start() override;
};
