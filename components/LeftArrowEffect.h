// A bob of 0.2 units to the right of where the object stands and back, every half second.
// The target's depth is 0, so an object at another depth moves to depth 0.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class LeftArrowEffect : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "LeftArrowEffect";
  static void reflect(eng::Reflect<LeftArrowEffect>&) {}
  // Submits the effect's one endless tween request for its own object.
  void start() override;
};
