// destroygerm: the germ spray's trigger. Every germ (a collider tagged "germ") that the spray's
// trigger meets is gone: the game state's `germcount` goes down by one, the germ sound
// "germsound" plays and the germ's object is removed. When the count has come down to 1 (seven
// germs from the 8 the bathroom starts with), the bathroom moves on with `showbrush`.
//
// Every collider that enters is logged ("destroy trigger"); only germs count. A germ is counted
// once: one already on its way out (marked for removal, a second collider of it, say) is passed
// over. `showbrush` comes once, the first time the count is at or below 1, so a count that
// skips 1 (more germs than expected) still finishes the task.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class destroygerm : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "destroygerm";
  static void reflect(eng::Reflect<destroygerm>&) {}

  void trigger_enter(const eng::Contact& c) override;

 private:
  bool moved_on_ = false;  // showbrush has been called
};
