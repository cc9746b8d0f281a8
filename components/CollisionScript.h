// CollisionScript: a 2D trigger that takes in what enters it. Whatever enters is removed (at the
// end of the frame); the cracks "crack1" ... "crack11" also set off their little bursts, the
// particle emitters "crackParticle1" ... "crackParticle20" (each started only when it is not
// playing already). In the bathroom it sits on the glass bin: a mirror shard flying into the
// bin takes its cracks in, and the bin sparkles.
//
// Log lines: "Trigger " with the bin's name, then "Trigger " with the entering object's name;
// "crack1*******" for the first crack and "crack2" for the second, between their bursts.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class CollisionScript : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "CollisionScript";
  static void reflect(eng::Reflect<CollisionScript>&) {}

  void trigger_enter_2d(const eng::Contact& c) override;
};
