// Every place the arrow stops in the four rooms, step by step: its tip (the arrow's position) is
// on what the child must use there. A child presses right at the tip, so
//  - where the arrow points at something to take or tap, a press at the tip reaches it;
//  - where it shows where the held thing goes, the tip is on the drawn target, and the thing
//    taken at its own place and let go with its aim point (its position) in the middle of that
//    drawing is kept there (it does not jump back home);
//  - where it points at dirt, the tip is on the drawn dirt and the tool held in the middle of
//    that drawing rubs it away;
//  - and at every stop, what is on offer is wholly in the view and a press on any part of its
//    drawing reaches it.
// Each room runs its stops in order in one engine; the steps before a stop are sent to the level
// as the game calls them, so every stop sees the scene as the child does.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/physics.h"
#include "test_support.h"

namespace {

// Work: the tool held on the drawn target works it (the target turns, moves, grows or changes
// colour). Offer: only what is on offer is checked there (the arrow's target is the
// play-throughs' to try).
enum class Aim { Press, Drop, Rub, Work, Offer };

struct Stop {
  const char* steps;  // level methods called first, blank-separated ("" for none); a number waits
  float wait;         // seconds run after them, until the arrow stands still
  float x, y;         // where the step puts the arrow
  Aim aim;
  const char* thing;            // Press: what the press reaches; Drop and Rub: what the child holds
  const char* drawn;            // Drop and Work: the drawn target; Rub: the dirt sprite that must fade
  eng::Vec2 grip{};             // where the child holds it and aims with, from the thing's position (the hammer's head)
  const char* fades = nullptr;  // Rub: the dirt that must fade, when it is not the drawing aimed at
  float hold = 0.5f;            // Rub: seconds the tool is held there (long enough to finish it, or not)
};

// Where the arrow is hidden at a stop: what is on offer is still checked, and what the child
// holds still works on the drawn target (the idle hint pulses what comes next there).
constexpr float kHidden = std::numeric_limits<float>::quiet_NaN();

struct Room {
  const char* scene;
  const char* level;  // the level script's object
  std::vector<Stop> stops;
};

// clang-format off
const std::vector<Room>& rooms() {
  static const std::vector<Room> table = {
    {"bedroom", "Bedroom", {
      {"", 1.2f, 1.32f, 0.69f, Aim::Press, "bedsheet", nullptr},
      {"bedsheet", 3.2f, -1.6f, -1.06f, Aim::Press, "carpet", nullptr},
      {"Carpet_cleaning", 2.2f, 1.88f, 1.83f, Aim::Press, "vacume", nullptr},
      // The wall: the towel comes in; the arrow over the smudge it wipes.
      {"hide_dust", 2.8f, 4.17f, 1.96f, Aim::Rub, "towel", "walldust2"},
      {"remove_towel", 2.2f, 1.18f, 1.75f, Aim::Drop, "perfum", "shelf"},
      {"chair_arrow", 1.2f, 4.09f, -0.78f, Aim::Press, "chair", nullptr},
      {"chair_drag", 1.2f, -0.73f, 1.9f, Aim::Drop, "part1", "chair_frame"},
    }},
    {"kitchen", "kitchen", {
      {"", 3.0f, -2.72f, 1.34f, Aim::Press, "bottle_wine", nullptr},
      // Held, a bottle shows the arrow over the shelf.
      {"showfitarrow", 1.2f, 1.66f, 1.38f, Aim::Drop, "bottle_wine", "shelf"},
      {"", 1.2f, -4.13f, 1.92f, Aim::Press, "g_bottle2", nullptr},
      {"g_bottle2", 1.2f, -4.13f, 2.21f, Aim::Press, "g_bottle1", nullptr},
      {"g_bottle1", 3.5f, 3.660971f, -1.428654f, Aim::Drop, "w_cup", "basket"},
      {"g_cupset b_cupset b_jugset plateset chamchaset", 3.5f, -0.2f, -0.26f, Aim::Press, "door2", nullptr},
      {"pipe_repairing", 1.5f, 0.38f, 1.0f, Aim::Drop, "hammer", "leak", {1.07f, 0.17f}},
      {"10 sideaway", 5.0f, -0.6338749f, 1.633043f, Aim::Press, "tb", nullptr},
      // The sink close up: the arrow at the tap's mouth, over the water running into the ring
      // in the basin; the dirty plate held there loses its mud.
      {"showwashing", 1.5f, -0.6338749f, 0.83f, Aim::Rub, "mplate", "sink_target", {}, "mud_plate"},
    }},
    {"scene1", "bathroom", {
      {"", 3.0f, 3.33f, 0.88f, Aim::Press, "spraygerm", nullptr},
      {"showbrush", 3.0f, -2.78646f, -0.3592884f, Aim::Press, "spray", nullptr},
      {"spraybtn", 2.5f, 0.38f, 1.67f, Aim::Rub, "spunch", "camoddirt"},
      // The floor: once the bottle has sprayed the sponge again, the arrow over the muddy floor.
      {"shower 3.5 spraybtn", 2.5f, 2.43f, -0.6f, Aim::Rub, "spunch", "floordust"},
      {"mirrorarrow", 1.5f, -4.099633f, 1.836234f, Aim::Press, "mirrorbtn", nullptr},
    }},
    {"store", "Store", {
      // The bulbs: the arrow (shown while one is held) points right, at the glow under the
      // sockets; each is let go there and seated.
      {"", 2.5f, -2.44f, 2.02f, Aim::Drop, "bulb2", "sockets"},
      {"", 0.2f, -2.44f, 2.02f, Aim::Drop, "bulb1", "sockets"},
      {"", 0.2f, -2.44f, 2.02f, Aim::Drop, "bulb3", "sockets"},
      // The tools, onto the pegboard: the arrow's tip on its top, behind the top shelf.
      {"", 2.0f, -2.47f, 1.33f, Aim::Drop, "toola", "board"},
      {"", 0.2f, -2.47f, 1.33f, Aim::Drop, "toolg", "board"},
      {"", 0.2f, -2.47f, 1.33f, Aim::Drop, "toolp", "board"},
      {"", 0.2f, -2.47f, 1.33f, Aim::Drop, "toolq", "board"},
      {"", 0.2f, -2.47f, 1.33f, Aim::Drop, "toolr", "board"},
      // Held, the big jug shows the arrow over its shelf under the window.
      {"1 chemicalcarrow", 1.0f, -3.72f, 0.04f, Aim::Drop, "chemicalc", "jug_shelf"},
      // The bottles, onto the top shelf of the board, where their outlines are.
      {"", 0.2f, -2.36f, 1.9f, Aim::Drop, "chemicalb", "board"},
      {"", 0.2f, -2.36f, 1.9f, Aim::Drop, "chemicalf1", "board"},
      {"", 0.2f, -2.36f, 1.9f, Aim::Drop, "chemicalf2", "board"},
      // The clothes, one at a time, to their places in the wardrobe.
      {"", 2.0f, 0.43f, 1.87f, Aim::Drop, "suit1", "rail_left"},
      {"", 1.0f, 2.85f, 1.914f, Aim::Drop, "suitw2", "rail_right"},
      {"", 1.0f, 0.24f, -0.01f, Aim::Drop, "shoesw", "shelf_left"},
      {"", 0.2f, 0.24f, -0.01f, Aim::Drop, "pink", "shelf_left"},
      {"", 1.0f, 2.46f, 0.0f, Aim::Drop, "shoesb", "shelf_right"},
      {"", 0.2f, 2.46f, 0.0f, Aim::Drop, "brown", "shelf_right"},
      {"", 1.0f, -3.11f, 2.0f, Aim::Press, "exhaust", nullptr},
      // The nuts: the screwdriver's tip (its position) held on each in turn opens it.
      {"showexhaust", 3.5f, -3.36f, 2.65f, Aim::Work, "screwdriver", "nut1"},
      {"", 1.5f, 2.04f, 2.65f, Aim::Work, "screwdriver", "nut2"},
      {"", 1.5f, 2.04f, -2.52f, Aim::Work, "screwdriver", "nut3"},
      {"", 1.5f, -3.37f, -2.52f, Aim::Work, "screwdriver", "nut4"},
      {"2", 1.5f, -1.15f, 0.17f, Aim::Press, "bg1", nullptr},
      // The cover lifted, the towel comes in; the arrow stays beside the dust it wipes.
      {"front", 2.5f, -1.15f, 0.17f, Aim::Rub, "towel", "dust"},
      // The fan wiped, the cover back on: the screwdriver screws each nut in again.
      {"frontwapsi", 3.5f, -3.36f, 2.65f, Aim::Work, "screwdriver", "nut1"},
      {"", 1.5f, 2.04f, 2.65f, Aim::Work, "screwdriver", "nut2"},
      {"", 1.5f, 2.04f, -2.52f, Aim::Work, "screwdriver", "nut3"},
      {"", 1.5f, -3.37f, -2.52f, Aim::Work, "screwdriver", "nut4"},
      {"", 2.5f, -4.09f, 1.9f, Aim::Press, "window", nullptr},
      // The window close up: the arrow is hidden; the towel rubs each pane's dirt where it is
      // drawn until foam covers it, then the shower comes in and rinses the foam off each.
      {"cleanwindow", 2.5f, kHidden, kHidden, Aim::Rub, "windowtowel", "dust1", {}, nullptr, 4.5f},
      {"", 0.2f, kHidden, kHidden, Aim::Rub, "windowtowel", "dust2", {}, nullptr, 4.5f},
      {"", 2.5f, kHidden, kHidden, Aim::Rub, "shower", "bubble1"},
      {"", 0.2f, kHidden, kHidden, Aim::Rub, "shower", "bubble2"},
    }},
  };
  return table;
}
// clang-format on

using testing_support::Rig;

float dist(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The rectangle a sprite is drawn in (unturned), from its position, size, scale and pivot.
eng::Rect drawn_rect(const eng::Object& o) {
  const eng::Vec3 p = o.position(), k = o.world_scale();
  const float w = o.sprite->size.x * std::fabs(k.x), h = o.sprite->size.y * std::fabs(k.y);
  const float x0 = p.x - o.sprite->pivot.x * w, y0 = p.y - o.sprite->pivot.y * h;
  return {x0, y0, x0 + w, y0 + h};
}

// A finger's drag from one point to another in one jump (so only the end point counts), held there.
void drag_to(Rig& r, eng::Vec2 from, eng::Vec2 to, float hold) {
  r.down(from);
  r.frames(2);
  r.move(to);
  r.frames(1 + static_cast<int>(hold * 60));
}

// An arrow points at what its tip touches, or at what lies just beyond it in the direction it
// points (it is drawn pointing down; a turn about z turns it): a target for what the child
// holds counts if it starts within a short reach past the tip.
bool points_at(const eng::Object& arrow, const eng::Rect& box) {
  constexpr float kReach = 0.25f;
  const float a = arrow.euler().z * 3.14159265f / 180;
  const eng::Vec2 dir{std::sin(a), -std::cos(a)};
  const eng::Vec3 tip = arrow.position();
  for (float t = 0; t <= kReach; t += 0.01f)
    if (box.contains({tip.x + dir.x * t, tip.y + dir.y * t})) return true;
  return false;
}

int order_of(const eng::Object& o) { return o.sprite ? o.sprite->order : 0; }

// What the child may use now: a tool or item with its drag tool, a button that works, a press
// binding; drawn, shown, and standing in the view (what waits outside it is not on offer yet).
bool on_offer(const eng::Object& o) {
  if (!o.active() || !o.visible || !o.sprite || o.sprite->color.a <= 0) return false;
  const eng::Vec3 p = o.position();
  if (std::fabs(p.x) > 4.8f || std::fabs(p.y) > 3.2f) return false;
  if ((o.button && o.button->enabled) || o.press) return true;
  for (const auto& b : o.behaviours()) {
    const std::string& c = b->class_name();
    if (!b->removed() && (c == "drag" || c == "kitchen_drag" || c == "DragBrush1" || c == "store_drag1")) return true;
  }
  return false;
}

// What is on offer is wholly in the view, and no visible part of it hands its press to
// something that is not: a press on
// its drawing (a grid over the middle of it) reaches it, or another thing on offer, or what is
// drawn over it there.
std::string offer_fault(Rig& r) {
  for (eng::Object* o : r.engine.world().objects()) {
    if (!on_offer(*o)) continue;
    const eng::Rect box = drawn_rect(*o);
    if (box.x0 < -4.8f || box.x1 > 4.8f || box.y0 < -3.2f || box.y1 > 3.2f)
      return o->name() + " is partly out of the view";
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const eng::Vec2 at{box.x0 + (box.x1 - box.x0) * (0.1f + 0.4f * i),
                           box.y0 + (box.y1 - box.y0) * (0.1f + 0.4f * j)};
        eng::Object* hit = r.engine.object_at(at);
        if (hit == o || (hit && (on_offer(*hit) || order_of(*hit) > order_of(*o)))) continue;
        return "a press on " + o->name() + " at " + std::to_string(at.x) + ", " + std::to_string(at.y) + " reaches " +
               (hit ? hit->name() : "nothing");
      }
    }
  }
  return "";
}

std::string check_stop(Rig& r, const Room& room, const Stop& s) {
  std::istringstream steps(s.steps);
  for (std::string m; steps >> m;) {
    if (std::isdigit(static_cast<unsigned char>(m[0]))) r.frames(static_cast<int>(std::stof(m) * 60));
    else r.engine.send(room.level, m);
  }
  r.frames(static_cast<int>(s.wait * 60));
  eng::Object* arrow = r.engine.find("arrow");
  if (!arrow) return "no arrow";
  const eng::Vec3 tip = arrow->position();
  const bool hidden = std::isnan(s.x);
  if (hidden && arrow->sprite->color.a > 0) return "the arrow shows";
  if (!hidden && dist(tip, {s.x, s.y, 0}) > 0.01f)
    return "the arrow stands at " + std::to_string(tip.x) + ", " + std::to_string(tip.y);
  eng::Object* thing = r.engine.find(s.thing);
  if (!thing) return std::string("no ") + s.thing;
  if (std::string f = offer_fault(r); !f.empty()) return f;
  if (s.aim == Aim::Offer) return "";
  const eng::Vec2 at{tip.x, tip.y};
  if (s.aim == Aim::Press) {
    eng::Object* hit = r.engine.object_at(at);
    if (hit != thing) return std::string("a press at the tip reaches ") + (hit ? hit->name() : "nothing");
    return "";
  }
  const eng::Vec3 home = thing->position();
  if (r.engine.object_at({home.x, home.y}) != thing) return std::string("a press on ") + s.thing + " misses it";
  eng::Object* drawn = r.engine.find(s.drawn);
  if (!drawn || !drawn->sprite) return std::string("no drawing ") + s.drawn;
  const eng::Rect box = drawn_rect(*drawn);
  if (!hidden && !points_at(*arrow, box)) return std::string("the tip is off ") + s.drawn;
  if (s.aim == Aim::Drop) {
    const eng::Vec2 middle = box.center();
    drag_to(r, {home.x + s.grip.x, home.y + s.grip.y}, middle, 0.1f);
    r.up(middle);
    r.frames(90);
    if (dist(thing->position(), home) < 0.05f)
      return std::string(s.thing) + " let go on " + s.drawn + " went back home";
    return "";
  }
  if (s.aim == Aim::Work) {
    auto look = [&] {
      const eng::Vec3 p = drawn->position(), e = drawn->euler(), k = drawn->world_scale();
      const eng::Color c = drawn->sprite->color;
      return std::vector<float>{p.x, p.y, e.z, k.x, k.y, c.r, c.g, c.b, c.a};
    };
    const std::vector<float> before = look();
    const eng::Vec2 middle = box.center();
    drag_to(r, {home.x + s.grip.x, home.y + s.grip.y}, {middle.x + s.grip.x, middle.y + s.grip.y}, 0.5f);
    const bool worked = look() != before;
    r.up(middle);
    r.frames(2);
    if (!worked) return std::string(s.thing) + " held on " + s.drawn + " does nothing to it";
    return "";
  }
  eng::Object* dirt = s.fades ? r.engine.find(s.fades) : drawn;
  if (!dirt || !dirt->sprite) return std::string("no dirt ") + s.fades;
  const float before = dirt->sprite->color.a;
  const eng::Vec2 middle = box.center();
  drag_to(r, {home.x, home.y}, middle, s.hold);
  const float after = dirt->sprite->color.a;
  r.up(middle);
  r.frames(2);
  if (!(after < before)) return dirt->name() + " does not fade under " + s.thing;
  return "";
}

TEST(ArrowTips, EveryStopOfEveryRoomPointsAtWhatTheStepNeeds) {
  for (const Room& room : rooms()) {
    Rig r({TIDY_SOURCE_DIR, "", {}, 1, true});
    std::string err;
    ASSERT_TRUE(r.engine.load_scene_now(room.scene, err)) << err;
    r.frames(1);
    for (size_t i = 0; i < room.stops.size(); ++i) {
      const Stop& s = room.stops[i];
      const std::string fault = check_stop(r, room, s);
      EXPECT_EQ(fault, "") << room.scene << ", stop " << i + 1 << " (after \"" << s.steps << "\", arrow at " << s.x
                           << ", " << s.y << ", " << s.thing << ")";
    }
  }
}

// Every dirt a tool cleans is drawn only where that tool cleans it: the tool, taken in its
// middle, held on any part of the drawing (a grid from one tenth in from its edges) fades it. A
// child rubs the dirt it sees, all of it.
struct DirtRow {
  const char* scene;
  const char* level;
  const char* steps;  // as in a Stop
  const char* tool;
  const char* dirt;
};

// clang-format off
const DirtRow kDirt[] = {
  {"bedroom", "Bedroom", "Carpet_cleaning 2.5", "vacume", "carpet_dust1"},
  {"bedroom", "Bedroom", "Carpet_cleaning 2.5", "vacume", "carpet_dust2"},
  {"bedroom", "Bedroom", "Carpet_cleaning 2.5", "vacume", "carpet_dust3"},
  {"bedroom", "Bedroom", "walldust 1.5", "towel", "walldust1"},
  {"bedroom", "Bedroom", "walldust 1.5", "towel", "walldust2"},
  {"scene1", "bathroom", "3 showbrush 2 spraybtn 2.5", "spunch", "camoddirt"},
  {"scene1", "bathroom", "3 showbrush 2 spraybtn 2.5 shower 3.5 spraybtn 2.5", "spunch", "floordust"},
  {"scene1", "bathroom", "3 showbrush 2 spraybtn 2.5 shower 3.5 spraybtn 2.5", "spunch", "floordust2"},
  {"store", "Store", "showexhaust 2 nut4effect 2 front 2.5", "towel", "dust"},
  {"store", "Store", "cleanwindow 2.5", "windowtowel", "dust1"},
  {"store", "Store", "cleanwindow 2.5", "windowtowel", "dust2"},
};
// clang-format on

TEST(DirtDrawings, LieWhereTheirToolCleans) {
  for (const DirtRow& d : kDirt) {
    Rig r({TIDY_SOURCE_DIR, "", {}, 1, true});
    std::string err;
    ASSERT_TRUE(r.engine.load_scene_now(d.scene, err)) << err;
    r.frames(1);
    std::istringstream steps(d.steps);
    for (std::string m; steps >> m;) {
      if (std::isdigit(static_cast<unsigned char>(m[0]))) r.frames(static_cast<int>(std::stof(m) * 60));
      else r.engine.send(d.level, m);
    }
    eng::Object* tool = r.engine.find(d.tool);
    eng::Object* dirt = r.engine.find(d.dirt);
    ASSERT_TRUE(tool && dirt && dirt->sprite) << d.tool << ", " << d.dirt;
    const eng::Rect box = drawn_rect(*dirt);
    const eng::Vec3 home = tool->position();
    ASSERT_EQ(r.engine.object_at({home.x, home.y}), tool) << d.tool;
    r.down({home.x, home.y});
    r.frames(2);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const eng::Vec2 at{box.x0 + (box.x1 - box.x0) * (0.1f + 0.4f * i),
                           box.y0 + (box.y1 - box.y0) * (0.1f + 0.4f * j)};
        // Taken at its own point (its position), the tool's point goes where the finger goes.
        r.move(at);
        r.frames(1);
        const float before = dirt->sprite->color.a;
        r.frames(3);
        EXPECT_LT(dirt->sprite->color.a, before) << d.dirt << " under " << d.tool << " at " << at.x << ", " << at.y;
      }
    }
    r.up({home.x, home.y});
    r.frames(2);
  }
}

}  // namespace
