/*
 * A tapped card goes through step1, which checks the number, stores it in the game manager and
 * sets load; update then widens the bar frame by frame and, once it is full, loads the scene of
 * the stored room. Locks are read from the preferences once, at start. The flags load and backBtn
 * keep a second choice from getting in.
 */
#include "shell/scene1.h"

#include <string>

#include "components/feedback.h"
#include "components/scene_ops.h"
#include "monetisation/MobAdsNetwork.h"
#include "platform/core/engine.h"

TIDY_REGISTER(scene1);

namespace {

// Width of the bar at which the chosen level loads, and how fast it grows (units a second).
constexpr float kFullWidth = 4.1f;
// A bar that starts at width 0 takes 4.1 / 0.5 = 8.2 seconds to fill.
constexpr float kFillSpeed = 0.5f;

}  // namespace

void scene1::set_lock(const game::Room& room) {
  const std::string n = std::to_string(room.number);
  const int saved = engine().prefs().get_int(room.key);
  if (saved == 0) {
    mech::set_white(*this, "l" + n, 1);
    mech::set_button(*this, "h" + n, false);
  } else if (saved == 1) {
    mech::set_white(*this, "l" + n, 0);
    mech::set_button(*this, "h" + n, true);
    if (eng::Object* card = mech::need(*this, "h" + n))
      engine().tweens().scale_to(*card, {{"x", 1.02}, {"y", 1.02}, {"looptype", "loop"}});
  }
}

void scene1::disable_cards(int from) {
  for (int n = from; n >= 1; --n) mech::set_button(*this, "h" + std::to_string(n), false);
}

void scene1::show_interstitial() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance(engine())) ads->ShowInterstitialInGame();
}

void scene1::start() {
  engine().camera().aspect = 1.5f;
  // A room without a key has no lock to set, so its card stays as the scene has it.
  for (const game::Room& room : game::rooms())
    if (room.key) set_lock(room);
  if (MobAdsNetwork* ads = MobAdsNetwork::instance(engine())) ads->ShowBanner();
  GameManager& gm = GameManager::Instance(engine());
  if (gm.showQorvexAdCheck) {
    // Cleared before the request, so coming back here without passing the main menu shows no
    // advert at start.
    gm.showQorvexAdCheck = false;
    show_interstitial();
  }
}

void scene1::step1(int level) {
  // One choice per visit: once a level is chosen (or already loading) a second call changes
  // nothing, so exactly one level scene is loaded.
  if (load || backBtn) return;
  if (!game::room(level)) {
    engine().log().error("scene1 on \"" + object().name() + "\": no level " + std::to_string(level) +
                         " (the level cards carry 1 to " + std::to_string(game::rooms().size()) + ")");
    return;
  }
  if (eng::Object* panel = Loading.get()) panel->set_active(true);
  else engine().log().error("scene1 on \"" + object().name() + "\": Loading names no loading panel");
  load = true;
  GameManager::Instance(engine()).lv = level;
  // Every card goes dead while the bar fills, whichever one was tapped.
  disable_cards(static_cast<int>(game::rooms().size()));
}

void scene1::update() {
  if (engine().input().back_up() && backBtn) {
    engine().load_scene("main menu");
    engine().log().info("mainmenu");
  }
  if (!load) return;

  eng::Object* bar = fill.get();
  if (!bar || !bar->sprite) {
    // Without a bar there is nothing to wait for: the level loads now.
    engine().log().error("scene1 on \"" + object().name() + "\": fill names no sprite to fill");
  } else if (bar->sprite->size.x < kFullWidth) {
    // Growth follows the frame time, so the wait is the same at any frame rate; the last step may
    // overshoot the full width a little.
    bar->sprite->size.x += kFillSpeed * engine().delta_time();
    return;
  }

  // With load cleared the code below runs once; backBtn set keeps step1 closed until the new scene
  // arrives.
  load = false;
  backBtn = true;
  // The ad manager alternates between two slots, so two calls in a row ask for both.
  show_interstitial();
  show_interstitial();
  GameManager& gm = GameManager::Instance(engine());
  engine().log().info("lv" + std::to_string(gm.lv));
  const game::Room* room = game::room(gm.lv);
  if (!room) return;
  if (room->click) mech::play_sound(*this, "click");
  if (room->chosen_line) engine().log().info(room->chosen_line);
  disable_cards(room->number);
  engine().load_scene(room->scene);
}
