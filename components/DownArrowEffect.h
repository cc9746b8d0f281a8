// A bob of 0.2 units below where the object stands and back, every half second.
// The target's depth is 0, so an object at another depth moves to depth 0.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class DownArrowEffect : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "DownArrowEffect";
  static void reflect(eng::Reflect<DownArrowEffect>&) {}
  // Submits the effect's one endless tween request for its own object.
  void start() override;
};
