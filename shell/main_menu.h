// The main menu: the title bounces in and pulses, then the play button does the same, then the
// sparkle starts to blink. Play goes to the level selection; the privacy button opens the
// privacy-policy panel for parents (and keeps the back key's exit dialog away while it is open),
// whose close button shuts it again. Every start of the menu turns multi-touch off and makes the
// next selection screen show an interstitial advert.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class main_menu : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "main_menu";
  static void reflect(eng::Reflect<main_menu>& r) {
    r.method("btn", &main_menu::btn);
    r.method("btn1", &main_menu::btn1);
    r.method("PlayB", &main_menu::PlayB);
    r.method("privacyBtn", &main_menu::privacyBtn);
    r.method("okBtn", &main_menu::okBtn);
    r.method("rateus", &main_menu::rateus);
    r.field("privacyBtnCheck", &main_menu::privacyBtnCheck);
  }

  eng::ObjectRef privacyBtnCheck;  // the privacy-policy panel

  void start() override;
  // The title has landed: bring in the play button.
  void btn();
  // The play button has landed: the sparkle blinks.
  void btn1();
  // The play button: to the level selection.
  void PlayB();
  // The privacy button: open the panel.
  void privacyBtn();
  // The panel's close button.
  void okBtn();
  // Bound by no scene; does nothing.
  void rateus();

 private:
  void show_panel(bool on);
};
