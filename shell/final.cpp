/*
 * The scene's start moves the home and replay buttons in, gives them their pulse and deals with
 * the adverts. The adverts are left out when there is no ad manager, and a missing button costs
 * only its own animation. The two exits just load another scene.
 */
#include "shell/final.h"

#include "components/BlinkEffect.h"
#include "components/ScaleBtnEffect.h"
#include "components/scene_ops.h"
#include "monetisation/MobAdsNetwork.h"
#include "platform/core/engine.h"

TIDY_REGISTER(final);

void final::start() {
  showbtns();
  if (MobAdsNetwork* ads = MobAdsNetwork::instance(engine())) ads->HideBanner();
}

void final::showbtns() {
  if (eng::Object* home = mech::need(*this, "home")) {
    engine().tweens().move_to(*home, {{"x", -2.320098},
                                      {"y", -1.629293},
                                      {"time", 1},
                                      {"delay", 0.1},
                                      {"easetype", "easeInBounce"},
                                      {"looptype", "none"}});
    home->add<ScaleBtnEffect>();
  }
  if (eng::Object* again = mech::need(*this, "replay")) {
    // The 0.5 second delay against home's 0.1 staggers the pair: home lands after 1.1 seconds,
    // replay after 1.5.
    engine().tweens().move_to(*again, {{"x", -0.6418736},
                                       {"y", -2.3},
                                       {"time", 1},
                                       {"delay", 0.5},
                                       {"easetype", "easeInBounce"},
                                       {"looptype", "none"}});
    again->add<ScaleBtnEffect>();
  }
  if (MobAdsNetwork* ads = MobAdsNetwork::instance(engine())) ads->ShowInterstitialInGame();
}

void final::blink() {
  if (eng::Object* b = mech::need(*this, "blink")) b->add<BlinkEffect>();
  if (eng::Object* stars = mech::need(*this, "stars")) {
    if (stars->emitter) stars->emitter->play();
    else engine().log().error("final on \"" + object().name() + "\": \"stars\" has no particle emitter");
  }
  // The call is made by name, so it depends on showbtns being registered in reflect under exactly
  // this string.
  invoke("showbtns", 2);
}

void final::homebtn() { engine().load_scene("main menu"); }

void final::replay() { engine().load_scene("selection"); }

void final::ratebtn() {}
