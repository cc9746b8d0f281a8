// The music keeper: the object that carries it (and its looping audio source) survives scene
// loads, and exists once. A later copy, arriving with a scene that holds one too (the main menu
// on every return), destroys its own object at creation, before it makes a sound.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

class BgSoundController : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "BgSoundController";
  static void reflect(eng::Reflect<BgSoundController>&) {}

  // The run's one music keeper that survives scene loads; null before the first.
  static BgSoundController* Instance(eng::Engine& engine);

  ~BgSoundController() override;
  void awake() override;
};
