// floordust: keeps the rub sound "rubsound" going while the sponge is on a floor patch.
//
// Every physics step in which a collider stays in its trigger: a collider tagged as the field
// `alpha` says (the sponge, "alpha") keeps the rub sound playing (started only when it is not
// playing already); any other collider stops it, even while the sponge is there too, and the
// sponge's next stay starts it again. Leaving the trigger does nothing.
#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class floordust : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "floordust";
  static void reflect(eng::Reflect<floordust>& r) { r.field("alpha", &floordust::alpha); }

  std::string alpha = "alpha";  // the tag of the tool that rubs here (a tag, despite its name)

  void trigger_stay(const eng::Contact& c) override;
};
