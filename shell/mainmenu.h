// A second play handler: a button bound to `play` skips the level selection and opens the
// bedroom at once, turning "bedsound" down to 0.2 and playing "playsound" on the way.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class mainmenu : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "mainmenu";
  static void reflect(eng::Reflect<mainmenu>& r) { r.method("play", &mainmenu::play); }

  void play();
};
