/*
 * The entrance is a chain of tweens, each naming the method that runs when it ends: start moves
 * the title, btn the play button, btn1 starts the blink. The privacy panel works beside it:
 * opening and closing it switch the same two buttons and the flag that the exit dialog reads
 * before it answers the back key.
 */
#include "shell/main_menu.h"

#include "components/BlinkEffect.h"
#include "components/ScaleBtnEffect.h"
#include "components/scene_ops.h"
#include "game/GameManager.h"
#include "platform/core/engine.h"
#include "shell/ExitDialog.h"

TIDY_REGISTER(main_menu);

void main_menu::start() {
  engine().input().set_multitouch(false);
  // scene1::start reads this flag, clears it and requests the interstitial, so one visit to the
  // menu gives at most one such request.
  GameManager::Instance(engine()).showQorvexAdCheck = true;
  if (eng::Object* title = mech::need(*this, "title")) {
    // The title lands after 0.2 + 1 = 1.2 seconds and calls btn by its reflected name on this
    // object; the play button then needs another 1.2.
    engine().tweens().move_to(*title, {{"x", -2.29},
                                       {"y", 0.9347249},
                                       {"time", 1},
                                       {"delay", 0.2},
                                       {"easetype", "easeOutBounce"},
                                       {"looptype", "none"},
                                       {"oncomplete", "btn"},
                                       {"oncompletetarget", &object()}});
    title->add<ScaleBtnEffect>();
  }
}

void main_menu::btn() {
  if (eng::Object* play = mech::need(*this, "Play")) {
    engine().tweens().move_to(*play, {{"x", -0.62},
                                      {"y", -1.906839},
                                      {"time", 1},
                                      {"delay", 0.2},
                                      {"easetype", "easeOutBounce"},
                                      {"looptype", "none"},
                                      {"oncomplete", "btn1"},
                                      {"oncompletetarget", &object()}});
    play->add<ScaleBtnEffect>();
  }
}

void main_menu::btn1() {
  if (eng::Object* blink = mech::need(*this, "blink")) blink->add<BlinkEffect>();
}

void main_menu::PlayB() { engine().load_scene("selection"); }

void main_menu::show_panel(bool on) {
  if (eng::Object* panel = privacyBtnCheck.get()) panel->set_active(on);
  else engine().log().error("main_menu on \"" + object().name() + "\": privacyBtnCheck names no privacy panel");
}

void main_menu::privacyBtn() {
  show_panel(true);
  mech::set_button(*this, "privacybtn", false);
  mech::set_button(*this, "Play", false);
  // Without this the back key could slide the exit dialog in over the open panel.
  ExitDialog::exitcheck(engine()) = false;
}

void main_menu::okBtn() {
  show_panel(false);
  mech::set_button(*this, "privacybtn", true);
  mech::set_button(*this, "Play", true);
  ExitDialog::exitcheck(engine()) = true;
}

void main_menu::rateus() {}
