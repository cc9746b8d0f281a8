// An endless clockwise spin: a rotation to z -1080 at 45 degrees a second, looped.
//
// The tween facility brings the far target one turn nearer, so a cycle turns 720 degrees plus
// the start angle; from angle 0 that is an even spin with no visible jump between cycles.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class LoopRotate : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "LoopRotate";
  static void reflect(eng::Reflect<LoopRotate>&) {}
  // Submits the effect's one endless tween request for its own object.
  void start() override;
};
