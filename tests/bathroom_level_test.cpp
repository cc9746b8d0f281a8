// The bathroom's drag tool and level script where a play script cannot look closely enough: the
// sponge's and the floor shower's regions at their exact bounds, the foam and rinse counters
// crossing their bounds on the exact frame, what each release stops (sounds, water, mist), the
// sponge that gets one drag tool however often the spray is tapped, the shards that count once
// each, the water that runs only from a shower that can be held, and the store room's unlock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "level_test_support.h"
#include "levels/bathroom/DragBrush1.h"
#include "levels/bathroom/bathroom.h"

using eng::Object;

namespace {

// The bathroom scene loaded and started, its commode close-up at the origin as it stands while
// the commode is cleaned. The level's own chain waits (its first step comes after a second).
struct Bathroom : testing_support::LevelRig<DragBrush1> {
  explicit Bathroom(Prefs prefs = {}) { open("scene1", {"camod"}, prefs); }
  bathroom& level() { return *at("bathroom").get<bathroom>(); }
  int drags_on(const char* name) {
    int n = 0;
    for (auto& b : at(name).behaviours()) n += b->class_name() == DragBrush1::kClassName && !b->removed();
    return n;
  }
  bool sound(const char* name) { return at(name).audio->is_playing(); }
  bool water(const char* name) { return at(name).emitter->is_playing(); }
  float alpha_of(const char* name) { return at(name).sprite->color.a; }
};

float steps(float from, int n, float step) {
  for (int i = 0; i < n; ++i) from += step;
  return from;
}

}  // namespace

// --- the regions, at their bounds ---

enum class Task { Commode, Floor, None };

struct BoundCase {
  const char* tool;
  Task task;
  float x, y;
  const char* changed;  // the sprite whose counter moved, or null for none
};

class BathroomBounds : public testing::TestWithParam<BoundCase> {};

TEST_P(BathroomBounds, CountOnlyStrictlyInsideAndOnlyInTheirTask) {
  const BoundCase c = GetParam();
  Bathroom b;
  b.game().spunchcamod = c.task == Task::Commode;
  b.game().spunchfloor = c.task == Task::Floor;
  DragBrush1& d = b.tool_at(c.tool, c.x, c.y);
  const std::vector<std::pair<std::string, bool>> moved = {{"cmdbubble", d.cmdbubble != 0},
                                                           {"floordust", d.alpha != 1 || d.alpha1 != 0},
                                                           {"floordust2", d.beta != 1 || d.beta1 != 0},
                                                           {"bubble", d.gema != 1},
                                                           {"bubble2", d.gema1 != 1}};
  for (const auto& [sprite, did] : moved)
    EXPECT_EQ(did, c.changed && sprite == c.changed) << c.tool << " at " << c.x << ", " << c.y << ": " << sprite;
  if (c.changed && std::string(c.changed) == "floordust") {
    EXPECT_FLOAT_EQ(b.alpha_of("floordust"), 0.99f);
    EXPECT_FLOAT_EQ(b.alpha_of("bubble"), 0.01f);
  }
  if (c.changed && std::string(c.changed) == "cmdbubble") {
    EXPECT_FLOAT_EQ(b.alpha_of("cmdbubble"), 0.01f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BathroomBounds,
    testing::Values(
        // the commode: x -2.06..2.11, y -1.71..2.11, while the sponge works on it
        BoundCase{"spunch", Task::Commode, -2.06f, 0, nullptr}, BoundCase{"spunch", Task::Commode, 2.11f, 0, nullptr},
        BoundCase{"spunch", Task::Commode, 0, -1.71f, nullptr}, BoundCase{"spunch", Task::Commode, 0, 2.11f, nullptr},
        BoundCase{"spunch", Task::Commode, -2.0599f, -1.7099f, "cmdbubble"},
        BoundCase{"spunch", Task::Commode, 2.1099f, 2.1099f, "cmdbubble"},
        BoundCase{"spunch", Task::Floor, 0, 0, nullptr}, BoundCase{"spunch", Task::None, 0, 0, nullptr},
        // floor patch 1: x 1.42..2.53, y -1.79..-0.52; patch 2: x 2.96..4.06, y -1.19..-0.42
        BoundCase{"spunch", Task::Floor, 1.42f, -1.4f, nullptr},
        BoundCase{"spunch", Task::Floor, 2.53f, -1.4f, nullptr},
        BoundCase{"spunch", Task::Floor, 2.0f, -1.79f, nullptr},
        BoundCase{"spunch", Task::Floor, 2.0f, -0.52f, nullptr},
        BoundCase{"spunch", Task::Floor, 1.4201f, -1.7899f, "floordust"},
        BoundCase{"spunch", Task::Floor, 2.5299f, -0.5201f, "floordust"},
        BoundCase{"spunch", Task::Floor, 2.96f, -0.8f, nullptr},
        BoundCase{"spunch", Task::Floor, 4.06f, -0.8f, nullptr},
        BoundCase{"spunch", Task::Floor, 3.5f, -1.19f, nullptr},
        BoundCase{"spunch", Task::Floor, 3.5f, -0.42f, nullptr},
        BoundCase{"spunch", Task::Floor, 2.9601f, -1.1899f, "floordust2"},
        BoundCase{"spunch", Task::Floor, 4.0599f, -0.4201f, "floordust2"},
        BoundCase{"spunch", Task::Commode, 3.51f, -0.805f, nullptr},
        // the floor shower: rinse 1 x 1.42..2.29, rinse 2 x 2.96..4.06, y up to 0.71
        BoundCase{"floorshower", Task::Floor, 1.42f, 0, nullptr},
        BoundCase{"floorshower", Task::Floor, 2.29f, 0, nullptr},
        BoundCase{"floorshower", Task::Floor, 2.0f, 0.71f, nullptr},
        BoundCase{"floorshower", Task::Floor, 2.0f, -1.79f, nullptr},
        BoundCase{"floorshower", Task::Floor, 1.4201f, 0.7099f, "bubble"},
        BoundCase{"floorshower", Task::Floor, 2.2899f, -1.7899f, "bubble"},
        BoundCase{"floorshower", Task::Floor, 2.96f, 0, nullptr},
        BoundCase{"floorshower", Task::Floor, 4.06f, 0, nullptr},
        BoundCase{"floorshower", Task::Floor, 3.5f, -1.19f, nullptr},
        BoundCase{"floorshower", Task::Floor, 2.9601f, 0.7099f, "bubble2"},
        BoundCase{"floorshower", Task::Floor, 4.0599f, -1.1899f, "bubble2"},
        BoundCase{"floorshower", Task::Commode, 1.855f, -0.54f, nullptr},
        // the germ spray and the hand shower only follow the finger
        BoundCase{"spraygerm", Task::Commode, 0.025f, 0.2f, nullptr},
        BoundCase{"shower", Task::Commode, 0.025f, 0.2f, nullptr},
        BoundCase{"shower", Task::Floor, 1.975f, -1.39f, nullptr}));

// --- the counters on the exact frame ---

// 0.01 a frame in 32-bit floats: after 100 frames a patch's foam is just below 1, after 101 above.
// Both patches must be past it; the frame that makes it so calls floorshower, once.
TEST(BathroomFloor, FloorShowerComesOnTheFirstFrameBothFoamsAreAboveOne) {
  Bathroom b;
  b.game().spunchfloor = true;
  DragBrush1* d = nullptr;
  for (int i = 0; i < 100; ++i) d = &b.tool_at("spunch", 1.975f, -1.39f);
  for (int i = 0; i < 101; ++i) b.tool_at("spunch", 3.51f, -0.805f);
  EXPECT_LT(d->alpha1, 1);
  EXPECT_GT(d->beta1, 1);
  EXPECT_EQ(b.alpha_of("bubble"), d->alpha1);
  EXPECT_EQ(b.alpha_of("floordust2"), d->beta);
  EXPECT_EQ(b.drags_on("spunch"), 1);
  b.at("arrow").sprite->color.a = 1;
  b.at("rubsound").audio->play();
  b.tool_at("spunch", 1.975f, -1.39f);
  EXPECT_GT(d->alpha1, 1);
  EXPECT_EQ(b.drags_on("spunch"), 0);  // the floor-scrub test took the sponge's tool
  EXPECT_EQ(b.alpha_of("arrow"), 0);   // floorshower hid the arrow
  EXPECT_FALSE(b.sound("rubsound"));
}

TEST(BathroomFloor, ScrubbingOnePatchHoweverLongNeverEndsTheTask) {
  Bathroom b;
  b.game().spunchfloor = true;
  b.at("arrow").sprite->color.a = 1;
  DragBrush1* d = nullptr;
  for (int i = 0; i < 600; ++i) d = &b.tool_at("spunch", 3.51f, -0.805f);
  EXPECT_FLOAT_EQ(d->beta1, steps(0, 600, 0.01f));
  EXPECT_LT(d->beta, -4);  // the dirt keeps fading below 0: counters are not clamped
  EXPECT_EQ(b.drags_on("spunch"), 1);
  EXPECT_EQ(b.alpha_of("arrow"), 1);
}

// The commode's foam builds up to just above 1 and stays there, however long the sponge rubs; the
// rub sound is started once and runs on.
TEST(BathroomCommode, FoamStopsJustAboveOneAndTheRubSoundStartsOnce) {
  Bathroom b;
  b.game().spunchcamod = true;
  DragBrush1* d = &b.tool_at("spunch", 0.025f, 0.2f);
  ASSERT_TRUE(b.sound("rubsound"));
  const double started = b.at("rubsound").audio->started_at();
  for (int i = 0; i < 100; ++i) b.tool_at("spunch", 0.025f, 0.2f);
  const float top = steps(0, 101, 0.01f);
  EXPECT_GT(top, 1);
  EXPECT_EQ(d->cmdbubble, top);
  for (int i = 0; i < 400; ++i) b.tool_at("spunch", 0.025f, 0.2f);
  EXPECT_EQ(d->cmdbubble, top);
  EXPECT_EQ(b.alpha_of("cmdbubble"), top);
  EXPECT_EQ(b.at("rubsound").audio->started_at(), started);
}

// The rinse: 101 frames on each patch bring both foams to 0 or below; that frame stops the water
// sound and the shower's water (it may still be held) and takes the floor shower's tool.
TEST(BathroomFloor, RinseEndsOnTheFirstFrameBothFoamsAreGone) {
  Bathroom b;
  b.game().spunchfloor = true;
  b.at("floorshower").set_position({2.940339f, 1.014076f, 0});
  DragBrush1* d = nullptr;
  for (int i = 0; i < 101; ++i) d = &b.tool_at("floorshower", 1.855f, -0.54f);
  for (int i = 0; i < 100; ++i) b.tool_at("floorshower", 3.51f, -0.24f);
  EXPECT_LE(d->gema, 0);
  EXPECT_GT(d->gema1, 0);
  EXPECT_EQ(b.drags_on("floorshower"), 1);
  b.at("showersound").audio->play();
  b.at("paricals2").emitter->play();
  b.tool_at("floorshower", 3.51f, -0.24f);
  EXPECT_LE(d->gema1, 0);
  EXPECT_EQ(b.alpha_of("bubble2"), d->gema1);
  EXPECT_FALSE(b.sound("showersound"));
  EXPECT_FALSE(b.water("paricals2"));
  EXPECT_EQ(b.drags_on("floorshower"), 0);
}

// --- letting go ---

struct ReleaseCase {
  const char* tool;
  Task task;
  float home_x, home_y;
  bool rub_after;       // the rub sound, playing before the release
  bool shower_after;    // the water sound, playing before
  const char* emitter;  // the tool's water or mist, playing before, or null
  bool emitter_after;
  float arrow_after;  // the arrow's alpha, 0.5 before
  const char* log;    // the tool's release line, or null
};

class BathroomRelease : public testing::TestWithParam<ReleaseCase> {};

// Let go away from its targets, each tool goes back to its rest place and stops what it set off.
TEST_P(BathroomRelease, GoesHomeAndStopsItsSounds) {
  const ReleaseCase c = GetParam();
  Bathroom b;
  b.game().spunchcamod = c.task == Task::Commode;
  b.game().spunchfloor = c.task == Task::Floor;
  Object& tool = b.at(c.tool);
  tool.set_position({c.home_x, c.home_y, 0});
  tool.add<DragBrush1>();
  b.r.frames(1);
  b.r.down({c.home_x, c.home_y});
  b.r.frames(2);
  b.r.move({-4.2f, 2.8f});
  b.r.frames(3);
  EXPECT_NEAR(tool.position().x, -4.2f, 1e-4) << c.tool;
  b.at("rubsound").audio->loop = true;  // "playing" until stopped, whatever the clip's length
  b.at("rubsound").audio->play();
  b.at("showersound").audio->play();
  if (c.emitter) b.at(c.emitter).emitter->play();
  b.at("arrow").sprite->color.a = 0.5f;
  b.r.up({-4.2f, 2.8f});
  b.r.frames(1);
  EXPECT_TRUE(b.r.logged("enter in mouse up"));
  EXPECT_NEAR(tool.position().x, c.home_x, 1e-5) << c.tool;
  EXPECT_NEAR(tool.position().y, c.home_y, 1e-5) << c.tool;
  EXPECT_EQ(b.sound("rubsound"), c.rub_after) << c.tool;
  EXPECT_EQ(b.sound("showersound"), c.shower_after) << c.tool;
  if (c.emitter) {
    EXPECT_EQ(b.water(c.emitter), c.emitter_after) << c.tool;
  }
  EXPECT_EQ(b.alpha_of("arrow"), c.arrow_after) << c.tool;
  if (c.log) {
    EXPECT_TRUE(b.r.logged(c.log)) << c.tool;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BathroomRelease,
                         testing::Values(ReleaseCase{"spunch", Task::Commode, -2.688086f, -1.75f, false, true, nullptr,
                                                     false, 0, "spunch camod show mouse up"},
                                         // during the floor task the release leaves the rub sound alone
                                         ReleaseCase{"spunch", Task::Floor, -1.681486f, -2.719271f, true, true, nullptr,
                                                     false, 0, "floor spunch show mouse up"},
                                         ReleaseCase{"shower", Task::Commode, 2.940339f, 1.014076f, true, false,
                                                     "partical", false, 0.5f, "shower camod show mouse up"},
                                         ReleaseCase{"floorshower", Task::Floor, 2.940339f, 1.014076f, true, false,
                                                     "paricals2", false, 0.5f, "shower camod show mouse up"},
                                         ReleaseCase{"spraygerm", Task::None, 3.645132f, -0.4813176f, true, true,
                                                     "particalspray", false, 1, nullptr}),
                         [](const auto& p) {
                           return std::string(p.param.tool) + (p.param.task == Task::Floor ? "_floor" : "");
                         });

// The germ spray held down: mist and hiss, the arrow hidden.
TEST(BathroomGermSpray, PressStartsTheMistAndTheHissAndHidesTheArrow) {
  Bathroom b;
  b.at("spraygerm").add<DragBrush1>();
  b.at("arrow").sprite->color.a = 1;
  b.r.frames(1);
  b.r.down({3.645132f, -0.4813176f});
  b.r.frames(1);
  EXPECT_TRUE(b.water("particalspray"));
  EXPECT_TRUE(b.sound("spraysound"));
  EXPECT_EQ(b.alpha_of("arrow"), 0);
}

// --- the level's steps ---

// However often the spray is tapped, the sponge has one drag tool (two would run every case twice
// and call floorshower twice); taking it removes it.
TEST(BathroomSpray, TapsGiveTheSpongeOneDragTool) {
  Bathroom b;
  b.game().spunchfloor = true;
  for (int i = 0; i < 3; ++i) b.level().spraybtn();
  EXPECT_EQ(b.drags_on("spunch"), 1);
  b.r.frames(1);
  EXPECT_EQ(b.drags_on("spunch"), 1);
  b.level().spraybtn();
  EXPECT_EQ(b.drags_on("spunch"), 1);
  b.at("spunch").remove<DragBrush1>();
  EXPECT_EQ(b.drags_on("spunch"), 0);
}

// The last germ may go while the spray is still held, and the rinse may end while the floor
// shower is: their mist and water stop with the task.
TEST(BathroomSteps, FinishedToolsStopTheirMistAndWater) {
  Bathroom b;
  b.at("particalspray").emitter->play();
  b.at("spraysound").audio->play();
  b.level().showbrush();
  EXPECT_FALSE(b.water("particalspray"));
  EXPECT_FALSE(b.sound("spraysound"));
  b.at("paricals2").emitter->play();
  b.level().showeroutside();
  EXPECT_FALSE(b.water("paricals2"));
}

struct WaterCase {
  const char* shower;
  const char* step;
  const char* water;
};

class BathroomWater : public testing::TestWithParam<WaterCase> {};

// A press on a shower starts its water only while the shower can be held (its drag tool stops the
// water on release); pressed while it comes in or leaves, nothing runs.
TEST_P(BathroomWater, RunsOnlyFromAShowerThatCanBeHeld) {
  const WaterCase c = GetParam();
  Bathroom b;
  b.level().call(c.step);
  EXPECT_FALSE(b.water(c.water));
  EXPECT_FALSE(b.sound("showersound"));
  EXPECT_FALSE(b.r.logged("shower particals start"));
  b.at(c.shower).add<DragBrush1>();
  b.level().call(c.step);
  EXPECT_TRUE(b.water(c.water));
  EXPECT_TRUE(b.sound("showersound"));
  EXPECT_EQ(b.r.count("shower particals start"), 1);
}

INSTANTIATE_TEST_SUITE_P(Showers, BathroomWater,
                         testing::Values(WaterCase{"shower", "startpartical", "partical"},
                                         WaterCase{"floorshower", "startpartical2", "paricals2"}),
                         [](const auto& p) { return std::string(p.param.shower); });

struct GlassCase {
  std::vector<int> taps;
  int glasscount;
  std::vector<std::string> logs;
  bool new_mirror;
};

class BathroomGlass : public testing::TestWithParam<GlassCase> {};

// Each shard counts once; other numbers are no shard. The new mirror comes once all four are gone.
TEST_P(BathroomGlass, EachShardCountsOnce) {
  const GlassCase c = GetParam();
  Bathroom b;
  b.at("mirror").set_position({0, 0, 0});
  b.at("newmirror").set_position({9, 0, 0});
  for (int n : c.taps) b.level().removeglass(n);
  EXPECT_EQ(b.level().glasscount, c.glasscount);
  std::vector<std::string> got;
  for (const std::string& l : b.r.lines)
    if (l.rfind("glasscount", 0) == 0) got.push_back(l);
  EXPECT_EQ(got, c.logs);
  b.r.frames(90);  // 1.5 s: the new mirror is on its way if it was called
  EXPECT_EQ(b.at("newmirror").position().x < 9, c.new_mirror);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, BathroomGlass,
    testing::Values(
        GlassCase{{1, 2, 3, 4}, 4, {"glasscount1", "glasscount2", "glasscount3", "glasscount4"}, true},
        GlassCase{{1, 1, 1, 1}, 1, {"glasscount1"}, false},
        GlassCase{{4, 3, 3, 2, 4}, 3, {"glasscount1", "glasscount2", "glasscount3"}, false},
        GlassCase{{0, 5, -1, 2, 1, 4, 3, 3}, 4, {"glasscount1", "glasscount2", "glasscount3", "glasscount4"}, true}));

// The commode is rinsed: the second floor foam gets a plain box collider the size of its sprite,
// once.
TEST(BathroomSteps, ShowerGivesTheSecondFoamAPlainColliderOnce) {
  Bathroom b;
  Object& foam = b.at("bubble2");
  ASSERT_EQ(foam.box(), nullptr);
  b.level().shower();
  ASSERT_NE(foam.box(), nullptr);
  EXPECT_FALSE(foam.box()->trigger);
  EXPECT_EQ(foam.box()->size.x, foam.sprite->size.x);
  EXPECT_EQ(foam.box()->size.y, foam.sprite->size.y);
  EXPECT_TRUE(foam.behaviours().empty());
  const uint64_t serial = foam.box()->serial;
  b.level().shower();
  EXPECT_EQ(foam.box()->serial, serial);
}

struct UnlockCase {
  int before, after;
};

class BathroomUnlock : public testing::TestWithParam<UnlockCase> {};

// The store room is open as soon as the level is complete (and again on the way out, as before);
// a value already written stays as it is. Leaving puts the bathroom's counters back.
TEST_P(BathroomUnlock, LevelCompleteOpensTheStoreRoom) {
  const UnlockCase c = GetParam();
  Bathroom b({{"level4_saves", c.before}});
  b.level().levelcomplete();
  EXPECT_EQ(b.r.engine.prefs().get_int("level4_saves"), c.after);
  GameManager& gm = b.game();
  gm.germcount = 1.0f;
  gm.spunchcamod = gm.spunchfloor = true;
  b.level().nextlevel();
  EXPECT_EQ(b.r.engine.prefs().get_int("level4_saves"), c.after);
  EXPECT_EQ(gm.germcount, 8.0f);
  EXPECT_FALSE(gm.spunchcamod);
  EXPECT_FALSE(gm.spunchfloor);
  EXPECT_FALSE(b.at("next").button->enabled);
  EXPECT_TRUE(b.r.engine.scene_load_pending());
}

INSTANTIATE_TEST_SUITE_P(Values, BathroomUnlock, testing::Values(UnlockCase{0, 1}, UnlockCase{1, 1}, UnlockCase{2, 2}));

namespace {

// The floor after the commode: the sponge cannot scrub until the bottle sprays it again, so the
// bottle pulses and the sponge does not, and the arrow over the floor dirt waits hidden; once
// the bottle has sprayed, the sponge pulses and, held, shows the arrow over the dirt.
TEST(BathroomFloor, HintsShowOnlyWhatCanBeUsedNow) {
  Bathroom b;
  b.level().spraybtn();  // the commode's spray: the sponge pulses
  b.r.frames(60);
  b.level().shower();
  b.r.frames(240);
  auto wobbles = [&](const char* name) {
    const float s0 = b.at(name).local_scale().x;
    b.r.frames(10);
    return b.at(name).local_scale().x != s0;
  };
  EXPECT_FALSE(wobbles("spunch"));
  EXPECT_EQ(b.at("spunch").local_scale().x, 1.0f);
  EXPECT_TRUE(wobbles("spray"));
  EXPECT_EQ(b.alpha_of("arrow"), 0.0f);
  b.level().spraybtn();
  b.r.frames(30);
  EXPECT_TRUE(wobbles("spunch"));
  EXPECT_EQ(b.alpha_of("arrow"), 0.0f);
  const eng::Vec3 p = b.at("spunch").position();
  b.r.down({p.x, p.y});
  b.r.frames(2);
  EXPECT_EQ(b.alpha_of("arrow"), 1.0f);
  b.r.up({p.x, p.y});
  b.r.frames(2);
}

}  // namespace
