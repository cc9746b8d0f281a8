// A steady blink: after a first 0.2 s the object's sprite shows for 0.2 s and hides for 0.2 s,
// for as long as the behaviour stays attached and its object active.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class ReadyEffect : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "ReadyEffect";
  static void reflect(eng::Reflect<ReadyEffect>&) {}

  void start() override;

 private:
  eng::Routine ready();
};
