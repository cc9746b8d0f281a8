#include "levels/kitchen/kitchen.h"

#include <optional>

#include "components/feedback.h"
#include "components/place.h"
#include "components/scene_ops.h"
#include "components/slide.h"
#include "game/GameManager.h"
#include "game/rooms.h"
#include "levels/kitchen/dishes.h"
#include "levels/kitchen/kitchen_drag.h"
#include "monetisation/MobAdsNetwork.h"
#include "platform/core/engine.h"

TIDY_REGISTER(kitchen);

using kitchen_level::kDirtyDishes;
using mech::need;
using mech::slide;

void kitchen::reflect(eng::Reflect<kitchen>& r) {
  r.method("clean_shelves", &kitchen::clean_shelves);
  r.method("showfitarrow", &kitchen::showfitarrow);
  r.method("bottle1", &kitchen::bottle1);
  r.method("bottle1_btn", &kitchen::bottle1_btn);
  r.method("g_bottle2", &kitchen::g_bottle2);
  r.method("bottle2_btn", &kitchen::bottle2_btn);
  r.method("g_bottle1", &kitchen::g_bottle1);
  r.method("bottle1_btn1", &kitchen::bottle1_btn1);
  r.method("floor_drag", &kitchen::floor_drag);
  r.method("g_cupset", &kitchen::g_cupset);
  r.method("b_cupset", &kitchen::b_cupset);
  r.method("w_cupset", &kitchen::w_cupset);
  r.method("b_jugset", &kitchen::b_jugset);
  r.method("plateset", &kitchen::plateset);
  r.method("chamchaset", &kitchen::chamchaset);
  r.method("gcup_effect", &kitchen::gcup_effect);
  r.method("bcup_effect", &kitchen::bcup_effect);
  r.method("wcup_effect", &kitchen::wcup_effect);
  r.method("bjug_effect", &kitchen::bjug_effect);
  r.method("plate_effect", &kitchen::plate_effect);
  r.method("chamcha_effect", &kitchen::chamcha_effect);
  r.method("showpipearrow", &kitchen::showpipearrow);
  r.method("pipe_repairing", &kitchen::pipe_repairing);
  r.method("hammer_work", &kitchen::hammer_work);
  r.method("pipethrow", &kitchen::pipethrow);
  r.method("leftpipe", &kitchen::leftpipe);
  r.method("throwleft", &kitchen::throwleft);
  r.method("rightpipe", &kitchen::rightpipe);
  r.method("throwright", &kitchen::throwright);
  r.method("newpipe", &kitchen::newpipe);
  r.method("setpipe1", &kitchen::setpipe1);
  r.method("setpipe2", &kitchen::setpipe2);
  r.method("setpipe3", &kitchen::setpipe3);
  r.method("pipe1_effect", &kitchen::pipe1_effect);
  r.method("pipe2_effect", &kitchen::pipe2_effect);
  r.method("pipe3_effect", &kitchen::pipe3_effect);
  r.method("sideaway", &kitchen::sideaway);
  r.method("washingarrow", &kitchen::washingarrow);
  r.method("showwashing", &kitchen::showwashing);
  r.method("adding_drag", &kitchen::adding_drag);
  r.method("spunch", &kitchen::spunch);
  r.method("spuncheffect", &kitchen::spuncheffect);
  r.method("khatam", &kitchen::khatam);
  r.method("awayplate", &kitchen::awayplate);
  r.method("awaychamcha", &kitchen::awaychamcha);
  r.method("awaygcup", &kitchen::awaygcup);
  r.method("awaywcup", &kitchen::awaywcup);
  r.method("awaybcup", &kitchen::awaybcup);
  r.method("awayjug", &kitchen::awayjug);
  r.method("complete", &kitchen::complete);
  r.method("spunchdestroy", &kitchen::spunchdestroy);
  r.method("nextlevel", &kitchen::nextlevel);
}

namespace {

// The ad manager may be missing (a level started on its own); then no advert is asked for.
MobAdsNetwork* ads(eng::Engine& e) { return MobAdsNetwork::instance(e); }

// The object may be dragged now: it gets the tool (and, where the step says so, a pulse).
void offer(const eng::Behaviour& by, const char* name, bool pulse = true) {
  if (eng::Object* o = need(by, name)) o->add<kitchen_drag>();
  if (pulse) mech::pulse(by, name);
}

// Takes the tool away; the collider stays unless the step takes it too.
void take_tool(const eng::Behaviour& by, const char* name, bool and_collider = false) {
  if (eng::Object* o = need(by, name)) {
    o->remove<kitchen_drag>();
    if (and_collider) o->remove_box();
  }
}

// A broken piece of the old pipe lets go: its body's gravity comes on and it falls away.
void let_fall(const eng::Behaviour& by, const char* name) {
  if (eng::Object* o = need(by, name)) {
    if (o->body) o->body->gravity = true;
  }
}

// Each piece of the dish set: its size in the basket and the step after it lands there (where
// it lands is its place in the scene).
struct BasketPlace {
  const char* item;
  std::optional<float> scale;
  const char* then;
};
constexpr BasketPlace kBasket[] = {
    {"g_cup", 0.7f, "gcup_effect"},         {"b_cup", 0.8f, "bcup_effect"},  {"w_cup", std::nullopt, "wcup_effect"},
    {"b_jug", std::nullopt, "bjug_effect"}, {"plate", 0.8f, "plate_effect"}, {"chamcha", 0.7f, "chamcha_effect"},
};

// Each new pipe piece: the step after it arrives at its seat (its place in the scene), the piece
// offered next.
struct PipeSeat {
  const char* piece;
  const char* then;
  const char* next;
};
constexpr PipeSeat kPipes[] = {
    {"pipe1", "pipe1_effect", "pipe2"},
    {"pipe2", "pipe2_effect", "pipe3"},
    {"pipe3", "pipe3_effect", nullptr},
};

// Where a clean dish goes: off to the left of the washing close-up, after 2 s in the sink.
constexpr eng::Vec2 kPutAway{-10.66f, 1.11527f};
constexpr float kPutAwayWait = 2;

}  // namespace

// ---------------------------------------------------------------- the shelf

void kitchen::start() {
  invoke("clean_shelves", 1);
  if (ads(engine())) ads(engine())->HideBanner();
}

void kitchen::clean_shelves() {
  slide(*this, "arrow", {-2.72f, 1.34f});
  mech::pulse(*this, "arrow");  // the arrow breathes for the rest of the level
  offer(*this, "bottle_wine");
}

void kitchen::showfitarrow() { slide(*this, "arrow", {1.66f, 1.38f}); }

void kitchen::bottle1() {
  take_tool(*this, "bottle_wine", true);
  slide(*this, "arrow", {-4.13f, 1.92f});
  mech::show_arrow(*this, true);
  mech::play_sound(*this, "put");
  offer(*this, "g_bottle2");
  slide(*this, "bottle_wine", {2.49f, 0.58f}, "bottle1_btn");
}

void kitchen::bottle1_btn() { mech::stop_pulse(*this, "bottle_wine"); }

void kitchen::g_bottle2() {
  take_tool(*this, "g_bottle2", true);
  slide(*this, "arrow", {-4.13f, 2.21f});
  offer(*this, "g_bottle1");
  mech::play_sound(*this, "put");
  slide(*this, "g_bottle2", {1.34f, 0.55f}, "bottle2_btn");
}

void kitchen::bottle2_btn() { mech::stop_pulse(*this, "g_bottle2"); }

void kitchen::g_bottle1() {
  take_tool(*this, "g_bottle1", true);
  slide(*this, "g_bottle1", {1.87f, 0.54f}, "bottle1_btn1");
  mech::play_sound(*this, "put");
}

void kitchen::bottle1_btn1() {
  mech::stop_pulse(*this, "g_bottle1");
  invoke("floor_drag", 1);
}

// ---------------------------------------------------------------- the dish set

void kitchen::floor_drag() {
  slide(*this, "basket", {3.660971f, -2.428654f});
  // The arrow waits over the basket, hidden: the drag tool shows it while a piece is held.
  slide(*this, "arrow", {3.660971f, -1.428654f});
  for (const char* item : {"g_cup", "w_cup", "b_cup", "b_jug", "plate", "chamcha"}) offer(*this, item);
}

void kitchen::put_in_basket(int row) {
  const BasketPlace& b = kBasket[row];
  count += 1;
  take_tool(*this, b.item, true);
  if (eng::Object* o = need(*this, b.item); o && mech::place_of(*this, b.item)) {
    mech::Placement p{.at = *o->place, .then = b.then, .then_target = &object()};
    if (b.scale) p.scale = eng::Vec2{*b.scale, *b.scale};
    mech::place(engine(), *o, p);
  }
  mech::play_sound(*this, "put");
  if (count == 6) {
    mech::celebrate(*this, "Gj1");
    invoke("showpipearrow", 1);
  }
}

void kitchen::g_cupset() { put_in_basket(0); }
void kitchen::b_cupset() { put_in_basket(1); }
void kitchen::w_cupset() { put_in_basket(2); }
void kitchen::b_jugset() { put_in_basket(3); }
void kitchen::plateset() { put_in_basket(4); }
void kitchen::chamchaset() { put_in_basket(5); }

void kitchen::gcup_effect() { mech::stop_pulse(*this, "g_cup"); }
void kitchen::bcup_effect() { mech::stop_pulse(*this, "b_cup"); }
void kitchen::wcup_effect() { mech::stop_pulse(*this, "w_cup"); }
void kitchen::bjug_effect() { mech::stop_pulse(*this, "b_jug"); }
void kitchen::plate_effect() { mech::stop_pulse(*this, "plate"); }
void kitchen::chamcha_effect() { mech::stop_pulse(*this, "chamcha"); }

void kitchen::showpipearrow() {
  mech::set_button(*this, "door2", true);
  slide(*this, "arrow", {-0.2f, -0.26f});
  mech::show_arrow(*this, true);
}

// ---------------------------------------------------------------- the pipe

void kitchen::pipe_repairing() {
  mech::play_sound(*this, "click");
  mech::set_button(*this, "door2", false);
  slide(*this, "arrow", {0.38f, 1});
  slide(*this, "pipe_repairing", {0, 0});
  offer(*this, "hammer");
}

void kitchen::swing_hammer() {
  if (eng::Object* h = need(*this, "hammer")) {
    // Both a time and a speed: the speed decides how long a swing takes (40 degrees in 0.27 s).
    engine().tweens().rotate_to(
        *h, {{"z", 40}, {"time", 1}, {"speed", 150}, {"easetype", "easeInBounce"}, {"looptype", "pingPong"}});
  }
}

void kitchen::hammer_work() {
  mech::play_sound(*this, "hammersound");
  slide(*this, "hammer", {-0.66f, -0.14f});
  swing_hammer();
  invoke("pipethrow", 4);
}

void kitchen::pipethrow() {
  mech::show_arrow(*this, false);
  let_fall(*this, "middle");
  leftpipe();
}

void kitchen::leftpipe() {
  slide(*this, "hammer", {-2.2f, -0.31f});
  swing_hammer();  // the same swing: it goes on as it was
  invoke("throwleft", 3);
}

void kitchen::throwleft() {
  let_fall(*this, "first");
  rightpipe();
}

void kitchen::rightpipe() {
  slide(*this, "hammer", {0.39f, 0.12f});
  swing_hammer();
  invoke("throwright", 3);
}

void kitchen::throwright() {
  let_fall(*this, "end");
  mech::stop_sound(*this, "hammersound");
  take_tool(*this, "hammer", true);
  newpipe();
}

void kitchen::newpipe() {
  slide(*this, "hammer", {7.58284f, -0.6185204f});  // the hammer leaves the close-up
  // The new pieces come up to their homes, where the child takes them from; one taken on its way
  // up stays in the finger instead of going on up without it.
  if (const auto home = mech::home_of(*this, "pipe1")) mech::bring_in(*this, "pipe1", *home);
  offer(*this, "pipe1");
  engine().log().info("Adding");
  for (const char* piece : {"pipe2", "pipe3"})
    if (const auto home = mech::home_of(*this, piece)) mech::bring_in(*this, piece, *home);
}

void kitchen::fit_pipe(int row) {
  const PipeSeat& p = kPipes[row];
  take_tool(*this, p.piece);
  if (const auto seat = mech::place_of(*this, p.piece)) slide(*this, p.piece, *seat, p.then);
  mech::play_sound(*this, "put");
}

void kitchen::setpipe1() { fit_pipe(0); }
void kitchen::setpipe2() { fit_pipe(1); }
void kitchen::setpipe3() { fit_pipe(2); }

void kitchen::pipe_fixed(int row) {
  const PipeSeat& p = kPipes[row];
  mech::stop_pulse(*this, p.piece);
  mech::remove_collider(*this, p.piece);
  if (p.next) offer(*this, p.next);
  pipecount += 1;
  if (pipecount == 3) {
    mech::celebrate(*this, "Gj1");
    invoke("sideaway", 1);
  }
}

void kitchen::pipe1_effect() { pipe_fixed(0); }
void kitchen::pipe2_effect() { pipe_fixed(1); }
void kitchen::pipe3_effect() { pipe_fixed(2); }

void kitchen::sideaway() {
  slide(*this, "pipe_repairing", {8.984686f, 1.012359f}, "washingarrow");
  // The tap opens in washingarrow, once the close-up has gone and the arrow points at it: a tap
  // while the close-up was still leaving let that late arrow move pull the arrow back up to the
  // tap in the middle of the washing.
}

void kitchen::washingarrow() {
  mech::set_button(*this, "tb", true);
  mech::show_arrow(*this, true);
  slide(*this, "arrow", {-0.6338749f, 1.633043f});
}

// ---------------------------------------------------------------- the washing up

void kitchen::showwashing() {
  mech::set_button(*this, "tb", false);
  mech::play_sound(*this, "click");
  slide(*this, "washing", {0, 0}, "adding_drag");
  slide(*this, "arrow", {-0.6338749f, 0.83f});
}

void kitchen::adding_drag() {
  mech::play_sound(*this, "water");
  engine().log().info("enter plate drag");
  offer(*this, "mplate");
  mech::play_particles(*this, "particlas");
  GameManager::Instance(engine()).platebool = true;
}

void kitchen::spunch() {
  engine().log().info("spunch call ho gya ha");
  if (eng::Object* s = need(*this, "spunch")) engine().tweens().resume(*s);
  offer(*this, "spunch");
}

void kitchen::spuncheffect() { slide(*this, "spunch", {-4.175541f, -1.408925f}, "khatam"); }

void kitchen::khatam() { mech::stop_pulse(*this, "spunch"); }

void kitchen::put_away(int row) {
  const kitchen_level::DirtyDish& d = kDirtyDishes[row];
  GameManager::Instance(engine()).*d.wash_flag = false;
  mech::play_sound(*this, "put");
  take_tool(*this, d.dish.data());
  slide(*this, d.dish.data(), kPutAway, nullptr, kPutAwayWait);
  if (d.next) offer(*this, d.next);
}

void kitchen::awayplate() { put_away(0); }
void kitchen::awaychamcha() { put_away(1); }
void kitchen::awaygcup() { put_away(2); }
void kitchen::awaywcup() { put_away(3); }
void kitchen::awaybcup() { put_away(4); }

void kitchen::awayjug() {
  put_away(5);
  take_tool(*this, "spunch");
  mech::show_arrow(*this, false);
  mech::stop_sound(*this, "water");
  // The tap is turned off with its sound: the water must not run on behind the next button.
  mech::stop_particles(*this, "particlas");
  mech::celebrate(*this, "Gj1");
  // The kitchen is done: the bathroom is unlocked now, so closing the game on the last screen
  // keeps it (nextlevel writes it again when the child leaves).
  game::unlock_next_room(engine(), "kitchen");
  invoke("complete", 1);
}

// ---------------------------------------------------------------- the way out

void kitchen::complete() {
  slide(*this, "washing", kPutAway, "spunchdestroy");
  slide(*this, "next", {1.6f, -2.35f});  // on the floor, clear of the full basket
  mech::pulse(*this, "next");
  if (ads(engine())) ads(engine())->ShowInterstitialInGame();
}

void kitchen::spunchdestroy() {
  take_tool(*this, "spunch");
  slide(*this, "spunch", kPutAway);
}

void kitchen::nextlevel() {
  game::unlock_next_room(engine(), "kitchen");
  mech::set_button(*this, "next", false);
  engine().load_scene(game::scene_after("kitchen"));
}
