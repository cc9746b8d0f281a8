// A slow clockwise turn for a long time: +5 degrees at once, then to z -15000 at 20 degrees a
// second (a little over twelve minutes from angle 0), and then the object stays where it is.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class Rotation : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "Rotation";
  static void reflect(eng::Reflect<Rotation>&) {}
  // Submits the effect's one endless tween request for its own object.
  void start() override;
};
