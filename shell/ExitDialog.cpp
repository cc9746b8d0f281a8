#include "shell/ExitDialog.h"

#include "platform/engine.h"
#include "shell/scene_lookup.h"

TIDY_REGISTER(ExitDialog);

void ExitDialog::start() { exitcheck = true; }

void ExitDialog::update() {
  if (!engine().input().back_down() || !exitcheck) return;
  // A second press while the dialog is in only repeats the same move, which the tween
  // facility drops.
  engine().tweens().move_to(object(), {{"position", eng::Vec3{0, 0, 0}}, {"time", 0.3}, {"delay", 0},
                                       {"easetype", "easeOutQuad"}});
  shell::set_button(*this, "Play", false);
  shell::set_button(*this, "privacybtn", false);
}

void ExitDialog::BtnYes() {
  shell::set_button(*this, "privacybtn", true);
  shell::set_button(*this, "Play", true);
  engine().app().quit();
}

void ExitDialog::BtnNo() {
  shell::set_button(*this, "Play", true);
  engine().tweens().move_to(object(), {{"position", eng::Vec3{10, 0, 0}}, {"time", 0.3}, {"delay", 0},
                                       {"easetype", "easeOutQuad"}});
  shell::set_button(*this, "privacybtn", true);
  exitcheck = true;
}
