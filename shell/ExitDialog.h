// The exit dialog of the main menu: the back key slides it in from off screen (10, 0, 0) to the
// centre and disables the menu's play and privacy buttons; "yes" quits the game, "no" slides
// it out again and gives the buttons back.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"

class ExitDialog : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "ExitDialog";
  static void reflect(eng::Reflect<ExitDialog>& r) {
    r.method("BtnYes", &ExitDialog::BtnYes);
    r.method("BtnNo", &ExitDialog::BtnNo);
  }

  // The back key may open the dialog now; false only while the privacy panel is open.
  // Shared by every copy and by the main menu, one per run (kept by the engine).
  static bool& exitcheck(eng::Engine& engine);

  void start() override;
  void update() override;
  // The dialog's yes button: quit.
  void BtnYes();
  // The dialog's no button: slide out, buttons back.
  void BtnNo();

 private:
  // The dim ("exitdim", beside the dialog in the scene, not a child of it, so the dialog's slide
  // never carries it) stands over the whole view while the dialog is open, from the frame the
  // back key opens it; closed, it waits off screen with the dialog.
  void place_dim();
  bool open_ = false;
};
