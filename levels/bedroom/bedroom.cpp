/*
 * Runs the level as a chain of short steps, each changing scene objects and then arranging for the
 * next one to be called by name. This script does the moves, sounds and timing, while the drag
 * tool tests where a held object is and sends hide_dust, remove_towel, chair_arrow and the
 * set_wood steps back here. Moves take one second and the delayed calls are chosen around that, so
 * changing one duration can make a step start before the last has settled. The carpet and chair
 * buttons open when their step is due and close on the tap. GameManager's chair_count is shared
 * with the drag tool, and the rate-us counter is kept in the prefs.
 */
#include "levels/bedroom/bedroom.h"

#include "components/feedback.h"
#include "components/scene_ops.h"
#include "game/GameManager.h"
#include "game/rooms.h"
#include "levels/bedroom/drag.h"
#include "monetisation/MobAdsNetwork.h"
#include "platform/core/engine.h"

TIDY_REGISTER(bedroom);

using mech::attach;
using mech::need;

// These strings are how delayed calls, tween completions and the drag tool's messages reach the
// steps, so renaming one means changing its callers too, such as "set_wood" in the drag tool's
// table of chair parts.
void bedroom::reflect(eng::Reflect<bedroom>& r) {
  r.field("rateUsBox", &bedroom::rateUsBox);
  r.method("bedsheet", &bedroom::bedsheet);
  r.method("vaccume_arrow", &bedroom::vaccume_arrow);
  r.method("Carpet_cleaning", &bedroom::Carpet_cleaning);
  r.method("Vaccume_drag", &bedroom::Vaccume_drag);
  r.method("hide_dust", &bedroom::hide_dust);
  r.method("walldust", &bedroom::walldust);
  r.method("towel_drag", &bedroom::towel_drag);
  r.method("remove_towel", &bedroom::remove_towel);
  r.method("Cosmetics_drag", &bedroom::Cosmetics_drag);
  r.method("chair_arrow", &bedroom::chair_arrow);
  r.method("chair_drag", &bedroom::chair_drag);
  r.method("set_wood", &bedroom::set_wood);
  r.method("stop_scale1", &bedroom::stop_scale1);
  r.method("set_wood2", &bedroom::set_wood2);
  r.method("stop_scale2", &bedroom::stop_scale2);
  r.method("set_wood3", &bedroom::set_wood3);
  r.method("stop_scale3", &bedroom::stop_scale3);
  r.method("hammer_left", &bedroom::hammer_left);
  r.method("otherside", &bedroom::otherside);
  r.method("hammer_Right", &bedroom::hammer_Right);
  r.method("Cmplete_level", &bedroom::Cmplete_level);
  r.method("next_level", &bedroom::next_level);
  r.method("showRateUs", &bedroom::showRateUs);
  r.method("chalaga", &bedroom::chalaga);
}

// If the object is not found, nothing is moved and the then step is not called either, so a
// missing object stops the chain at this point.
void bedroom::move(const char* name, float x, float y, float delay, const char* then, bool until_taken) {
  eng::Object* o = need(*this, name);
  if (!o) return;
  eng::TweenArgs args{{"x", x}, {"y", y}, {"time", 1}, {"easetype", "easeInBounce"}};
  if (delay > 0) args.push_back({"delay", delay});
  if (then) {
    args.push_back({"oncomplete", then});
    args.push_back({"oncompletetarget", &object()});
  }
  if (until_taken) engine().tweens().bring_in(*o, args);
  else engine().tweens().move_to(*o, args);
}

namespace {

// The ad manager may be missing (a level started on its own); then no advert is asked for.
MobAdsNetwork* ads(eng::Engine& e) { return MobAdsNetwork::instance(e); }

}  // namespace

// ---------------------------------------------------------------- the bed

void bedroom::start() {
  move("arrow", 1.32f, 0.69f);
  mech::pulse(*this, "arrow");
  // The sheet's animator is ready but still: the tap plays it.
  if (eng::Object* sheet = need(*this, "bedsheet")) {
    if (sheet->animator) {
      sheet->animator->playing = false;
      sheet->animator->time = 0;
    }
  }
  // Loads the saved count of level endings that reached the rate-us check; showRateUs raises it by
  // one and saves it again.
  GameManager::Instance(engine()).currentaddnumber = engine().prefs().get_int(PrefKeys::rateUsCheck);
  if (ads(engine())) ads(engine())->HideBanner();
}

void bedroom::bedsheet() {
  // One tap makes the bed: a second one must not play it again.
  mech::set_button(*this, "bedsheet", false);
  if (eng::Object* sheet = need(*this, "bedsheet")) {
    if (sheet->animator) {
      sheet->animator->time = 0;
      sheet->animator->playing = true;
    }
  }
  // The two seconds are the sheet animation's playing time, because vaccume_arrow stops the
  // animator.
  invoke("vaccume_arrow", 2);
}

void bedroom::vaccume_arrow() {
  mech::play_sound(*this, "welldone");
  if (eng::Object* sheet = need(*this, "bedsheet")) {
    if (sheet->animator) sheet->animator->playing = false;
    if (sheet->button) sheet->button->enabled = false;
  }
  engine().log().info("Vacumme arrow function");
  move("arrow", -1.6f, -1.06f);
  mech::play_particles(*this, "stars");
  // The carpet opens only now that the arrow points at it, so this late move of the arrow can
  // never pull it away from the vacuum.
  mech::set_button(*this, "carpet", true);
}

// ---------------------------------------------------------------- the carpet

void bedroom::Carpet_cleaning() {
  // First of all: a second tap on the carpet must not run the close-up and the vacuum again.
  mech::set_button(*this, "carpet", false);
  engine().log().info("carpet cleaning function ");
  mech::remove_collider(*this, "bedsheet");
  move("arrow", 1.88f, 1.83f);
  attach(*this, "arrow", "ArrowEffect");
  // The drag tool tests the vacuum against fixed carpet regions, so they match the dust patches
  // only while this close-up rests at (0, 0).
  move("cleaning_carpet", 0, 0);
  // The one-second delay lets the close-up arrive first. The vacuum then flies for another second,
  // so Vaccume_drag runs about 2 s after the tap.
  move("vacume", 1.447461f, 0.05317974f, 1, "Vaccume_drag", true);
}

void bedroom::Vaccume_drag() {
  engine().log().info("vaccume pa drag lag gaya ha");
  attach(*this, "vacume", drag::kClassName);
}

// Sent by the drag tool once all three patches in the close-up have faded out.
void bedroom::hide_dust() {
  mech::celebrate(*this, "Gj1");
  move("cleaning_carpet", 10.32264f, 0.05161363f);
  move("vacume", 10.32264f, 0.05161363f);
  // Without its tool the vacuum no longer snaps home on release, which would undo the move off to
  // the right.
  if (eng::Object* v = need(*this, "vacume")) v->remove<drag>();
  mech::set_button(*this, "carpet", false);
  mech::remove_collider(*this, "carpet");
  // These are the patches in the room itself; the tool faded carpet_dust1 to carpet_dust3, which
  // are separate objects.
  for (const char* d : {"dust1", "dust2", "dust3"}) mech::set_visible(*this, d, false);
  engine().log().info("floor carpet dust khatam ho gae ha");
  // The close-up needs 1 s to leave, so the wall step begins half a second after it has gone.
  invoke("walldust", 1.5f);
}

// ---------------------------------------------------------------- the wall

void bedroom::walldust() {
  mech::stop_sound(*this, "Gj1");
  move("arrow", 4.17f, 1.96f);
  mech::show_arrow(*this);
  mech::pulse(*this, "arrow");
  move("towel", 4.235645f, -0.3038228f, 0, "towel_drag", true);
  mech::pulse(*this, "towel");
}

void bedroom::towel_drag() {
  engine().log().info("vaccume pa drag lag gaya ha");
  attach(*this, "towel", drag::kClassName);
}

// Sent by the drag tool when both wall patches are gone; the tool comes off for the same reason as
// the vacuum's.
void bedroom::remove_towel() {
  mech::celebrate(*this, "welldone");
  move("towel", 10.32264f, 0.05161363f);
  if (eng::Object* t = need(*this, "towel")) t->remove<drag>();
  invoke("Cosmetics_drag", 1);
}

// ---------------------------------------------------------------- the shelf

void bedroom::Cosmetics_drag() {
  mech::hide_arrow(*this);
  // Each item gets a tool of its own, so they can be shelved in any order. The names must match
  // the drag tool's shelf table, or the item will not react.
  for (const char* item : {"perfum", "cream", "lotion", "lipstick", "eyeliner", "shampo", "gel"}) {
    attach(*this, item, drag::kClassName);
    mech::pulse(*this, item);
  }
  // The arrow travels while hidden to a point just above the shelf region; the drag tool shows it
  // while a cosmetic is held and hides it on release.
  move("arrow", 1.18f, 1.75f);
  mech::pulse(*this, "arrow");
}

// ---------------------------------------------------------------- the chair

void bedroom::chair_arrow() {
  engine().log().info("chair arrow calling");
  mech::stop_sound(*this, "Gj1");
  move("arrow", 4.09f, -0.78f);
  mech::show_arrow(*this);
  mech::set_button(*this, "chair", true);
  mech::pulse(*this, "part1");
}

void bedroom::chair_drag() {
  mech::set_button(*this, "chair", false);
  // The part seats below and the drag tool's chair frame are fixed coordinates, so they fit only
  // with the close-up at (0, 0).
  move("chair_repair", 0, 0);
  move("arrow", -0.73f, 1.9f);
  if (eng::Object* a = need(*this, "arrow")) {
    engine().tweens().rotate_to(*a, {{"z", 90}, {"time", 0.5}, {"easetype", "easeInBounce"}});
  }
  // Only the first part gets a tool here. When a part is dropped in the frame, the drag tool
  // itself equips the next, which keeps the order part1, part2, part3.
  attach(*this, "part1", drag::kClassName);
  attach(*this, "part1", "ScaleBtnEffect");
}

// By now the drag tool has removed itself from the part, so nothing competes with this slide from
// the drop point to the seat.
void bedroom::set_wood() { move("part1", 0.46f, 2.02f, 0, "stop_scale1"); }

void bedroom::stop_scale1() {
  mech::stop_pulse(*this, "part1");
  mech::set_visible(*this, "gap1", false);  // the seated part hides its outline
}

void bedroom::set_wood2() { move("part2", 0.3849657f, 1.315345f, 0, "stop_scale2"); }

void bedroom::stop_scale2() {
  mech::stop_pulse(*this, "part2");
  mech::set_visible(*this, "gap2", false);  // the seated part hides its outline
}

void bedroom::set_wood3() {
  move("part3", 0.385695f, 0.6631343f, 0, "stop_scale3");
  mech::remove_collider(*this, "part3");
}

void bedroom::stop_scale3() {
  mech::stop_pulse(*this, "part3");
  mech::set_visible(*this, "gap3", false);  // the seated part hides its outline
  // The last part has no successor in the drag tool's table, so the chain goes on from here, once
  // the part is seated.
  invoke("hammer_left", 1);
}

// ---------------------------------------------------------------- the hammer

void bedroom::hammer_left() {
  mech::hide_arrow(*this);
  mech::play_sound(*this, "hammersound");
  move("hammer", -0.82f, 0.745013f);
  if (eng::Object* h = need(*this, "hammer")) {
    // Both a time and a speed: the speed decides how long a swing takes.
    engine().tweens().rotate_to(
        *h, {{"z", 40}, {"speed", 60}, {"time", 2}, {"easetype", "easeInBounce"}, {"looptype", "pingPong"}});
  }
  // The swing repeats without end, so a timer ends it. At 60 degrees a second a 40-degree sweep
  // takes about 0.67 s, which gives roughly six sweeps in 4 s.
  invoke("otherside", 4);
}

void bedroom::otherside() {
  mech::stop_sound(*this, "hammersound");
  move("hammer", 1.215586f, 0.5872443f);
  if (eng::Object* h = need(*this, "hammer")) {
    // The half turn about y faces the hammer the other way. It lasts 1 s like the move started
    // above, so hammer_Right begins with the hammer in place.
    engine().tweens().rotate_to(*h, {{"y", 180},
                                     {"time", 1},
                                     {"easetype", "easeInBounce"},
                                     {"oncomplete", "hammer_Right"},
                                     {"oncompletetarget", &object()}});
  }
}

void bedroom::hammer_Right() {
  mech::play_sound(*this, "hammersound");
  if (eng::Object* h = need(*this, "hammer")) {
    engine().tweens().rotate_to(
        *h, {{"z", 60}, {"speed", 60}, {"time", 2}, {"easetype", "easeInBounce"}, {"looptype", "pingPong"}});
  }
  invoke("Cmplete_level", 4);
}

// ---------------------------------------------------------------- the end of the level

void bedroom::Cmplete_level() {
  mech::stop_sound(*this, "hammersound");
  move("chair_repair", -10.74f, 0);
  // Both objects leave together, and the hammer's arrival off screen starts next_level.
  move("hammer", -10.74f, 0, 0, "next_level");
  mech::celebrate(*this, "welldone");
  // The room's chair is mended too when the close-up goes.
  mech::set_visible(*this, "chair_mended", true);
}

void bedroom::next_level() {
  mech::hide_arrow(*this);
  // Here "next_level" names the button object, not this method, which shares the name.
  move("next_level", 2.2f, -2.45f);  // on the floor, clear of the mended chair
  attach(*this, "next_level", "ScaleBtnEffect");
  // The count starts from 1, not 0: seven cosmetics bring it to 8, the value at which the drag
  // tool calls chair_arrow. Resetting it to 0 would leave a replay stuck at 7.
  GameManager::Instance(engine()).chair_count = 1.0f;
  // The room is done: the kitchen is unlocked now, so closing the game on this last screen keeps it.
  game::unlock_next_room(engine(), "bedroom");
  // A player who has already rated gets the button at once; otherwise showRateUs decides whether
  // it opens.
  if (engine().prefs().get_int(PrefKeys::rated) != 0) mech::set_button(*this, "next_level", true);
  else showRateUs();
  if (ads(engine())) ads(engine())->ShowInterstitialInGame();
}

void bedroom::showRateUs() {
  GameManager& gm = GameManager::Instance(engine());
  gm.currentaddnumber += 1;
  eng::Prefs& prefs = engine().prefs();
  // Saved before the connection test, so an ending without a connection also uses up a turn in the
  // alternation below.
  prefs.set_int(PrefKeys::rateUsCheck, gm.currentaddnumber);
  if (engine().app().reachability() == 0) {
    engine().log().info("Error. Check internet connection!");
    if (rateUsBox) rateUsBox->set_active(false);
    mech::set_button(*this, "next_level", true);
    return;
  }
  // The prompt comes on every other count: a saved 0 becomes 1, which is odd and shows the panel,
  // and the next ending makes it 2, which opens the button directly.
  if (prefs.get_int(PrefKeys::rateUsCheck) % 2 != 0) {
    engine().log().info(eng::str(gm.currentaddnumber));
    // The button stays shut while the panel is up, so the child cannot leave from underneath it.
    mech::set_button(*this, "next_level", false);
    if (rateUsBox) rateUsBox->set_active(true);
  } else {
    if (rateUsBox) rateUsBox->set_active(false);
    mech::set_button(*this, "next_level", true);
  }
  engine().log().info("Network is ok!");
}

void bedroom::chalaga() {
  game::unlock_next_room(engine(), "bedroom");
  // Closed before the scene loads, so a second tap cannot start the change again.
  mech::set_button(*this, "next_level", false);
  mech::play_sound(*this, "Gj1");
  engine().load_scene(game::scene_after("bedroom"));
}
