#include "shell/BgSoundController.h"

#include "platform/core/engine.h"

TIDY_REGISTER(BgSoundController);

// The keeper goes only when its engine shuts down; forgetting it then keeps a later engine
// (the next test, say) from seeing a keeper that no longer exists.
BgSoundController::~BgSoundController() {
  if (instance == this) instance = nullptr;
}

void BgSoundController::awake() {
  if (instance && instance != this) {
    engine().destroy(object());
    return;
  }
  instance = this;
  engine().dont_destroy_on_load(object());
}
