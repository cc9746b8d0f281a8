// A bob of 0.2 units to the left of where the object stands and back, every half second.
// The target's depth is 0, so an object at another depth moves to depth 0.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class RightArrowEffect : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "RightArrowEffect";
  static void reflect(eng::Reflect<RightArrowEffect>&) {}
  // Submits the effect's one endless tween request for its own object.
  void start() override;
};
