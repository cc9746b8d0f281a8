#include "levels/bedroom/drag.h"

#include <optional>
#include <string_view>

#include "components/fade.h"
#include "components/feedback.h"
#include "components/place.h"
#include "components/region.h"
#include "components/scene_ops.h"
#include "game/GameManager.h"
#include "platform/core/engine.h"

TIDY_REGISTER(drag);

namespace {

// The level script's holder; the tool finds it by name each time it calls a step.
constexpr const char* kLevel = "Bedroom";

constexpr mech::Region kCarpetPatch1{-2.58f, -1.02f, -0.61f, 0.6f};
constexpr mech::Region kCarpetPatch2{-0.51f, 0.71f, -0.36f, 0.64f};
constexpr mech::Region kCarpetPatch3{1.12f, 2.17f, -0.9f, -0.11f};
constexpr float kVacuumStep = 0.015f;

constexpr mech::Region kWallDust1{3.06f, 3.77f, 1.11f, 1.62f};
// From the lower smudge up to the arrow's tip over it.
constexpr mech::Region kWallDust2{4.0f, 4.56f, 0.7f, 2.12f};
constexpr float kTowelStep = 0.02f;

constexpr mech::Region kShelf{0.15f, 1.78f, 0.8f, 1.36f};
constexpr mech::Region kChairFrame{-0.77f, 1.5f, 0.04f, 2.24f};

// Each cosmetic on the shelf: its sorting order there and its angle (the cream stays as it is).
// Its spot on the shelf is its place in the scene. In the order the drag frame tests them.
struct ShelfPlace {
  std::string_view item;
  int order;
  std::optional<float> turn_z;
};
constexpr ShelfPlace kShelfPlaces[] = {
    {"lipstick", 4, -90.f}, {"lotion", 3, -90.f},       {"perfum", 5, 75.f},  {"eyeliner", 3, -90.f},
    {"gel", 3, -75.f},      {"cream", 6, std::nullopt}, {"shampo", 3, -90.f},
};

// The chair parts, fitted one after another: the step that fits each, and the part that may be
// dragged next.
struct ChairPart {
  std::string_view part;
  const char* step;
  const char* next;
};
constexpr ChairPart kChairParts[] = {
    {"part1", "set_wood", "part2"}, {"part2", "set_wood2", "part3"}, {"part3", "set_wood3", nullptr}};

bool is_cosmetic(std::string_view n) {
  for (const ShelfPlace& p : kShelfPlaces)
    if (p.item == n) return true;
  return false;
}

bool is_chair_part(std::string_view n) { return n == "part1" || n == "part2" || n == "part3"; }

}  // namespace

void drag::on_press() {
  engine().log().info("mouse down");
  const std::string& n = object().name();
  if (n == "vacume" || n == "towel") {
    mech::hide_arrow(*this);
  } else if (is_cosmetic(n)) {
    mech::show_arrow(*this);
    mech::set_order(object(), 50);
    mech::play_sound(*this, "click");
  } else if (is_chair_part(n)) {
    mech::set_order(object(), 50);
    mech::hide_arrow(*this);
    mech::play_sound(*this, "click");
  }
}

void drag::reach_targets() {
  const eng::Vec3 at = object().position();
  const std::string& n = object().name();
  if (n == "vacume") vacuum(at);
  else if (n == "towel") towel(at);
  else if (is_cosmetic(n)) put_on_shelf(at);
  else if (is_chair_part(n)) fit_chair_part(at);
}

void drag::vacuum(eng::Vec3 at) {
  mech::keep_playing(*this, "vacumesound");
  const mech::DirtSpot spots[] = {{kCarpetPatch1, &alpha, "carpet_dust1"},
                                  {kCarpetPatch2, &beta, "carpet_dust2"},
                                  {kCarpetPatch3, &gema, "carpet_dust3"}};
  if (mech::fade_spots(*this, at, spots, kVacuumStep) && mech::all_gone(spots)) {
    engine().send(kLevel, "hide_dust");
    mech::stop_sound(*this, "vacumesound");
  }
}

void drag::towel(eng::Vec3 at) {
  const mech::DirtSpot spots[] = {{kWallDust1, &dust, "walldust1"}, {kWallDust2, &dust1, "walldust2"}};
  if (mech::fade_spots(*this, at, spots, kTowelStep) && mech::all_gone(spots)) engine().send(kLevel, "remove_towel");
}

void drag::put_on_shelf(eng::Vec3 at) {
  if (!kShelf.contains(at)) return;
  const std::string& n = object().name();
  for (const ShelfPlace& p : kShelfPlaces) {
    if (p.item != n) continue;
    const std::optional<eng::Vec2> spot = mech::place_of(*this, n);
    if (!spot) return;
    GameManager& gm = GameManager::Instance(engine());
    gm.chair_count += 1.0f;
    mech::hide_arrow(*this);
    mech::set_order(object(), p.order);
    mech::place(engine(), object(), {.at = *spot, .turn_z = p.turn_z, .scale = eng::Vec2{0.5f, 0.5f}});
    mech::play_sound(*this, "put");
    object().remove<drag>();
    if (gm.chair_count == 8.0f) {
      engine().log().info("count for chair repairing" + eng::str(count));
      if (n == "lipstick") {
        mech::celebrate(*this, "Gj1");
        engine().send(kLevel, "chair_arrow");
      } else {
        engine().send(kLevel, "chair_arrow");
        mech::celebrate(*this, "Gj1");
      }
    }
    return;
  }
}

void drag::fit_chair_part(eng::Vec3 at) {
  if (!kChairFrame.contains(at)) return;
  const std::string& n = object().name();
  for (const ChairPart& p : kChairParts) {
    if (p.part != n) continue;
    object().remove<drag>();
    engine().send(kLevel, p.step);
    if (p.next) {
      if (eng::Object* next = mech::need(*this, p.next)) {
        next->add<drag>();
        engine().attach(*next, "ScaleBtnEffect");
      }
    }
    mech::show_arrow(*this);
    mech::set_order(object(), 13);
    return;
  }
}

// A released object goes back to its home (the scene's, local to its parent). The cosmetics get
// their sorting order back after the move and keep the arrow hidden; the chair parts get theirs
// before it and show the arrow again, as the tools do.
void drag::on_release() {
  engine().log().info("enter in mouse up");
  const std::string& n = object().name();
  if (is_chair_part(n)) {
    mech::set_order(object(), 13);
    mech::snap_home(object());
    mech::show_arrow(*this);
  } else if (is_cosmetic(n)) {
    mech::snap_home(object());
    mech::set_order(object(), 3);
    mech::hide_arrow(*this);
  } else if (n == "vacume" || n == "towel") {
    mech::snap_home(object());
    mech::show_arrow(*this);
    if (n == "vacume") mech::stop_sound(*this, "vacumesound");
  }
}
