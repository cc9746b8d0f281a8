// The final scene ("finalscene"), after the store: the home and replay buttons drop in and
// pulse, an interstitial advert is requested and the banner is hidden. Home goes to the main
// menu, replay to the level selection.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class final : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "final";
  static void reflect(eng::Reflect<final>& r) {
    r.method("showbtns", &final::showbtns);
    r.method("blink", &final::blink);
    r.method("homebtn", &final::homebtn);
    r.method("replay", &final::replay);
    r.method("ratebtn", &final::ratebtn);
  }

  void start() override;
  // Brings the buttons in, makes them pulse and asks for an interstitial.
  void showbtns();
  // The sparkle blinks and the stars burst; the buttons come again 2 s later. Nothing in the
  // game calls it: the scene gives "blink" its effect itself.
  void blink();
  // The home button: to the main menu.
  void homebtn();
  // The replay button: to the level selection.
  void replay();
  // Bound by no scene; does nothing.
  void ratebtn();
};
