// Carpet_cleaning: dirt that fades under a tool for as long as the tool rubs it, without end.
//
// Every physics step in which a collider tagged `Tag` stays in its trigger: the log line
// "Hello dust", `alpha` down by 0.004 and the sprite white with that alpha. Nothing happens at
// or below 0 (the dirt stays invisible and `alpha` keeps falling); whoever uses it decides when
// the dirt is clean. `alpha` starts as the scene sets it (0 hides the dirt at the first rub).
#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class Carpet_cleaning : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "Carpet_cleaning";
  static void reflect(eng::Reflect<Carpet_cleaning>& r) {
    r.field("alpha", &Carpet_cleaning::alpha);
    r.field("Tag", &Carpet_cleaning::Tag);
  }

  float alpha = 0.0f;  // what is left of the sprite (scene data)
  std::string Tag;     // the tag of the tool that fades it (scene data)

  void trigger_stay(const eng::Contact& c) override;
};
