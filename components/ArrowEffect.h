// A horizontal breathing of the object's width: its x scale runs to 0.98 and back at 0.1
// scale units a second, without end. Any later scale request for the object (a pulse) ends it.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class ArrowEffect : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "ArrowEffect";
  static void reflect(eng::Reflect<ArrowEffect>&) {}
  // Submits the effect's one endless tween request for its own object.
  void start() override;
};
