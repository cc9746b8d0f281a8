#include "shell/BgSoundController.h"

#include "platform/core/engine.h"

TIDY_REGISTER(BgSoundController);

namespace {

// The keeper of a run, kept by its engine (platform/core/services.h).
struct Keeper {
  BgSoundController* instance = nullptr;
};

}  // namespace

BgSoundController* BgSoundController::Instance(eng::Engine& engine) {
  const Keeper* k = engine.services().find<Keeper>();
  return k ? k->instance : nullptr;
}

// The keeper goes only when its engine shuts down.
BgSoundController::~BgSoundController() {
  if (Keeper* k = engine().services().find<Keeper>(); k && k->instance == this) k->instance = nullptr;
}

void BgSoundController::awake() {
  Keeper& k = engine().services().get<Keeper>();
  if (k.instance && k.instance != this) {
    engine().destroy(object());
    return;
  }
  k.instance = this;
  engine().dont_destroy_on_load(object());
}
