#include "levels/kitchen/kitchen_drag.h"

#include <cmath>
#include <string_view>

#include "components/fade.h"
#include "components/feedback.h"
#include "components/place.h"
#include "components/region.h"
#include "components/scene_ops.h"
#include "game/GameManager.h"
#include "levels/kitchen/dishes.h"
#include "levels/kitchen/kitchen.h"
#include "platform/core/engine.h"

TIDY_REGISTER(kitchen_drag);

using kitchen_level::DirtyDish;
using kitchen_level::kDirtyDishes;

namespace {

// The level script's holder; the tool finds it by name each time it calls a step.
constexpr const char* kLevel = "kitchen";

// Regions: x from, x to, y from, y to (world), strictly inside.
constexpr mech::Region kShelf{1.03f, 2.73f, -0.17f, 0.89f};
constexpr mech::Region kBasketNarrow{2.63f, 4.54f, -2.23f, -1.38f};
constexpr mech::Region kBasketWide{2.39f, 4.54f, -2.98f, -1.38f};
constexpr mech::Region kPipe{-0.63f, 1.01f, -0.63f, 0.95f};  // where the hammer knocks
constexpr mech::Region kSink{-2.98f, -0.18f, -1.86f, -0.21f};

constexpr float kRubFade = 0.003f;               // mud taken away per frame of rubbing with the sponge
constexpr float kHalfClean = 0.5f;               // below this the sponge takes over from the water
constexpr eng::Vec2 kInTheSink{-1.02f, -1.31f};  // where a dish waits for the sponge

using Step = void (kitchen::*)();

// The bottles, each with its step when it reaches the shelf and its sorting order when it is let
// go short of it.
struct Bottle {
  std::string_view name;
  Step step;
  int order;
};
constexpr Bottle kBottles[] = {{"bottle_wine", &kitchen::bottle1, 2},
                               {"g_bottle2", &kitchen::g_bottle2, 3},  // in front of g_bottle1
                               {"g_bottle1", &kitchen::g_bottle1, 2}};

// The dish set: the basket region each piece must reach (the plate and the green cup may go
// deeper) and its step there.
struct DishSetPiece {
  std::string_view name;
  const mech::Region* region;
  Step step;
};
constexpr DishSetPiece kDishSet[] = {
    {"chamcha", &kBasketNarrow, &kitchen::chamchaset}, {"b_jug", &kBasketNarrow, &kitchen::b_jugset},
    {"w_cup", &kBasketNarrow, &kitchen::w_cupset},     {"b_cup", &kBasketNarrow, &kitchen::b_cupset},
    {"plate", &kBasketWide, &kitchen::plateset},       {"g_cup", &kBasketWide, &kitchen::g_cupset},
};

// The new pipe pieces and their seats.
struct PipePiece {
  std::string_view name;
  mech::Region seat;
  Step step;
};
constexpr PipePiece kPipePieces[] = {
    {"pipe1", {-1.47f, -0.75f, -0.26f, 0.53f}, &kitchen::setpipe1},
    {"pipe2", {-0.16f, 1.01f, 0.02f, 0.95f}, &kitchen::setpipe2},
    {"pipe3", {0.95f, 1.9f, -0.38f, 0.61f}, &kitchen::setpipe3},
};

// The hammer's head, what the child aims at the cracked pipe: its position is the grip (the
// point it swings about), and the head's middle is this far along it (world units at scale 1).
constexpr eng::Vec2 kHammerHead{1.07f, 0.17f};

eng::Vec3 hammer_head(const eng::Object& hammer) {
  const eng::Vec3 p = hammer.position(), k = hammer.world_scale();
  const float a = hammer.euler().z * 3.14159265f / 180;
  const float hx = kHammerHead.x * k.x, hy = kHammerHead.y * k.y;
  return {p.x + hx * std::cos(a) - hy * std::sin(a), p.y + hx * std::sin(a) + hy * std::cos(a), p.z};
}

// What the object is to the tool, found by its name: a bottle, a piece of the dish set, a new
// pipe piece, or none of them (null).
const Bottle* bottle(std::string_view n) {
  for (const Bottle& b : kBottles)
    if (b.name == n) return &b;
  return nullptr;
}
const DishSetPiece* dish_set_piece(std::string_view n) {
  for (const DishSetPiece& p : kDishSet)
    if (p.name == n) return &p;
  return nullptr;
}
const PipePiece* pipe_piece(std::string_view n) {
  for (const PipePiece& p : kPipePieces)
    if (p.name == n) return &p;
  return nullptr;
}

// The mud sprite of a dirty dish, or null (logged) when the scene lacks it.
eng::Object* mud_of(const eng::Behaviour& by, const DirtyDish& d) {
  eng::Object* m = mech::need(by, d.mud);
  return m && m->sprite ? m : nullptr;
}

}  // namespace

kitchen* kitchen_drag::level() {
  eng::Object* o = mech::need(*this, kLevel);
  kitchen* k = o ? o->get<kitchen>() : nullptr;
  if (o && !k) engine().log().error("no kitchen script on \"kitchen\"");
  return k;
}

// ---------------------------------------------------------------- press

void kitchen_drag::on_press() {
  engine().log().info("mouse down");
  const std::string& n = object().name();
  if (bottle(n)) {
    mech::show_arrow(*this, true);
    mech::set_order(object(), 50);
    if (kitchen* k = level()) k->showfitarrow();
    mech::play_sound(*this, "click");
  } else if (const DirtyDish* d = kitchen_level::dirty_dish(n)) {
    // The dish and its mud above everything while held, the mud still over the dish.
    mech::show_arrow(*this, false);
    mech::set_order(object(), 50);
    if (eng::Object* m = mud_of(*this, *d)) mech::set_order(*m, 51);
    mech::play_sound(*this, "click");
  } else if (dish_set_piece(n)) {
    mech::show_arrow(*this, true);
    mech::set_order(object(), 50);
    mech::play_sound(*this, "click");
  } else if (pipe_piece(n)) {
    mech::play_sound(*this, "click");
    mech::set_order(object(), 50);
    // A piece already standing in its seat fits at the press: a quick tap is enough.
    fit_pipe(object().position());
  } else if (n == "spunch") {
    mech::play_sound(*this, "click");
    mech::set_order(object(), 60);
  }
}

// ---------------------------------------------------------------- drag

void kitchen_drag::reach_targets() {
  const eng::Vec3 at = object().position();
  const std::string& n = object().name();
  if (n == "hammer") {
    knock(hammer_head(object()));
    return;
  }
  if (bottle(n)) put_on_shelf(at);
  else if (dish_set_piece(n)) put_in_basket(at);
  else if (pipe_piece(n)) fit_pipe(at);
  else if (kitchen_level::dirty_dish(n)) wash(at);
  else if (n == "spunch") rub(at);
}

void kitchen_drag::put_on_shelf(eng::Vec3 at) {
  if (!kShelf.contains(at)) return;
  const Bottle& b = *bottle(object().name());
  GameManager& gm = GameManager::Instance(engine());
  gm.bottle_count += 1.0f;
  engine().log().info("count " + eng::str(gm.bottle_count));
  mech::set_order(object(), 2);
  if (kitchen* k = level()) (k->*b.step)();
  // The last bottle is home: the arrow rests until the basket comes.
  if (b.name == "g_bottle1") mech::show_arrow(*this, false);
}

void kitchen_drag::put_in_basket(eng::Vec3 at) {
  const DishSetPiece& p = *dish_set_piece(object().name());
  if (!p.region->contains(at)) return;
  mech::show_arrow(*this, false);
  mech::set_order(object(), 3);
  if (kitchen* k = level()) (k->*p.step)();
}

void kitchen_drag::knock(eng::Vec3 at) {
  if (!kPipe.contains(at) || hammer) return;
  hammer = true;
  object().remove<kitchen_drag>();
  if (kitchen* k = level()) k->hammer_work();
}

void kitchen_drag::fit_pipe(eng::Vec3 at) {
  const PipePiece& p = *pipe_piece(object().name());
  if (!p.seat.contains(at)) return;
  mech::set_order(object(), 5);
  if (kitchen* k = level()) (k->*p.step)();
}

// A dirty dish held in the sink: the running water takes its mud away, frame by frame, until
// less than half is left; then the dish settles in the sink and the sponge is handed out.
void kitchen_drag::wash(eng::Vec3 at) {
  if (!kSink.contains(at)) return;
  const DirtyDish& d = *kitchen_level::dirty_dish(object().name());
  GameManager::Instance(engine()).*d.wash_flag = true;
  eng::Object* mud = mud_of(*this, d);
  if (!mud) return;
  const bool plate = d.dish == "mplate";
  if (mud->sprite->color.a >= kHalfClean) {
    if (plate) engine().log().info("mud value" + eng::str(alpha));
    // The mud's dirt level is its sprite's alpha: that alpha is the counter the fade lowers.
    const mech::DirtSpot spot[] = {{kSink, &mud->sprite->color.a, d.mud}};
    mech::fade_spots(*this, at, spot, d.wash_fade);
  } else {
    if (plate) engine().log().info("mud value" + eng::str(alpha));
    mech::place(engine(), object(), {.at = kInTheSink});
    object().remove<kitchen_drag>();
    if (kitchen* k = level()) k->spunch();
  }
}

// The sponge in the sink rubs the mud of the dish whose wash flag is up; when the mud is gone
// the dish is put away and the sponge goes back to its place.
void kitchen_drag::rub(eng::Vec3 at) {
  GameManager& gm = GameManager::Instance(engine());
  for (int i : kitchen_level::kRubOrder) {
    const DirtyDish& d = kDirtyDishes[i];
    if (!(gm.*d.wash_flag) || !kSink.contains(at)) continue;
    eng::Object* mud = mud_of(*this, d);
    if (!mud) continue;
    const mech::DirtSpot spot[] = {{kSink, &mud->sprite->color.a, d.mud}};
    mech::fade_spots(*this, at, spot, kRubFade);
    if (mech::all_gone(spot)) {
      kitchen* k = level();
      if (k) (k->*d.put_away)();
      object().remove<kitchen_drag>();
      if (k) k->spuncheffect();
    }
  }
}

// ---------------------------------------------------------------- release

// A released object goes back to its home (the scene's, local to its parent) and gets its
// sorting order back. The bottles show the arrow again and the dish set hides it; the pipe
// pieces and the hammer keep the order they had while held.
void kitchen_drag::on_release() {
  engine().log().info("enter in mouse up");
  const std::string& n = object().name();
  if (const Bottle* b = bottle(n)) {
    mech::show_arrow(*this, true);
    mech::snap_home(object());
    mech::set_order(object(), b->order);
  } else if (dish_set_piece(n)) {
    mech::show_arrow(*this, false);
    mech::snap_home(object());
    mech::set_order(object(), 3);
  } else if (n == "spunch") {
    mech::snap_home(object());
    mech::set_order(object(), 40);
  } else if (const DirtyDish* d = kitchen_level::dirty_dish(n)) {
    mech::snap_home(object());
    mech::set_order(object(), d->order);
    if (eng::Object* m = mud_of(*this, *d)) mech::set_order(*m, d->mud_order);
  } else if (pipe_piece(n) || n == "hammer") {
    mech::snap_home(object());
  }
}
