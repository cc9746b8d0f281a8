/*
 * The back key opens the dialog only while a flag held in the engine's services reads true, which
 * lets the main menu block it through the same accessor. Opening and closing both set open_, move
 * the dim at once, and start a 0.3 second slide of the dialog while switching the two menu
 * buttons.
 */
#include "shell/ExitDialog.h"

#include "components/scene_ops.h"
#include "platform/core/engine.h"

TIDY_REGISTER(ExitDialog);

namespace {

struct ExitCheck {
  bool exitcheck = false;
};

}  // namespace

bool& ExitDialog::exitcheck(eng::Engine& engine) { return engine.services().get<ExitCheck>().exitcheck; }

void ExitDialog::start() { exitcheck(engine()) = true; }

void ExitDialog::place_dim() {
  eng::Object* dim = engine().find("exitdim");
  if (!dim) return;
  const eng::Vec3 at = open_ ? eng::Vec3{0, 0, 0} : eng::Vec3{10, 0, 0};  // the dialog's rest
  // The dim keeps its own z, so moving it never changes its depth in the scene.
  dim->set_position({at.x, at.y, dim->position().z});
}

void ExitDialog::update() {
  place_dim();
  if (!engine().input().back_down() || !exitcheck(engine())) return;
  open_ = true;
  // The call at the top of this frame still used the old open_; without this one the dim would
  // arrive a frame late.
  place_dim();
  // A second press while the dialog is in only repeats the same move, which the tween
  // facility drops.
  engine().tweens().move_to(
      object(), {{"position", eng::Vec3{0, 0, 0}}, {"time", 0.3}, {"delay", 0}, {"easetype", "easeOutQuad"}});
  mech::set_button(*this, "Play", false);
  mech::set_button(*this, "privacybtn", false);
}

void ExitDialog::BtnYes() {
  mech::set_button(*this, "privacybtn", true);
  mech::set_button(*this, "Play", true);
  engine().app().quit();
}

void ExitDialog::BtnNo() {
  open_ = false;
  place_dim();
  mech::set_button(*this, "Play", true);
  engine().tweens().move_to(
      object(), {{"position", eng::Vec3{10, 0, 0}}, {"time", 0.3}, {"delay", 0}, {"easetype", "easeOutQuad"}});
  mech::set_button(*this, "privacybtn", true);
  exitcheck(engine()) = true;
}
