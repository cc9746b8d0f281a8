// The bedroom's drag tool and level script where a play script cannot look closely enough: the
// target regions at their exact bounds, the dust counters crossing 0 on the exact frame, the
// vacuum's hum that must not restart every frame, and the rate-us decision at the level's end.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "level_test_support.h"
#include "levels/bedroom/bedroom.h"
#include "levels/bedroom/drag.h"

using eng::Object;

namespace {

// The bedroom scene loaded and started; the close-ups stand at the origin, as they do while
// their tools can be dragged.
struct Bedroom : testing_support::LevelRig<drag> {
  explicit Bedroom(Prefs prefs = {}) { open("bedroom", {"cleaning_carpet", "chair_repair"}, prefs); }
  bedroom& level() { return *at("Bedroom").get<bedroom>(); }
};

struct BoundCase {
  const char* object;
  float x, y;
  bool hit;
};

class TargetBounds : public ::testing::TestWithParam<BoundCase> {};

// Every kind of target, at a bound (outside) and just inside it.
TEST_P(TargetBounds, CountOnlyStrictlyInside) {
  const BoundCase& c = GetParam();
  Bedroom b;
  drag& d = b.tool_at(c.object, c.x, c.y);
  const std::string name = c.object;
  bool hit = false;
  if (name == "vacume") hit = d.alpha < 1 || d.beta < 1 || d.gema < 1;
  else if (name == "towel") hit = d.dust < 1 || d.dust1 < 1;
  else  // a cosmetic or a chair part is placed at once and loses its tool
    hit = b.at(c.object).get<drag>() == nullptr;
  EXPECT_EQ(hit, c.hit) << name << " at " << c.x << ", " << c.y;
  if (name == "lipstick") {
    EXPECT_EQ(b.game().chair_count, c.hit ? 2.0f : 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TargetBounds,
                         ::testing::Values(
                             // the shelf: x 0.15..1.78, y 0.8..1.36
                             BoundCase{"lipstick", 0.15f, 1.0f, false}, BoundCase{"lipstick", 1.78f, 1.0f, false},
                             BoundCase{"lipstick", 1.0f, 0.8f, false}, BoundCase{"lipstick", 1.0f, 1.36f, false},
                             BoundCase{"lipstick", 0.1501f, 1.0f, true}, BoundCase{"lipstick", 1.7799f, 1.0f, true},
                             BoundCase{"lipstick", 1.0f, 0.8001f, true}, BoundCase{"lipstick", 1.0f, 1.3599f, true},
                             BoundCase{"cream", 0.1501f, 0.8001f, true},
                             // the chair frame: x -0.77..1.5, y 0.04..2.24
                             BoundCase{"part1", -0.77f, 1.0f, false}, BoundCase{"part1", 1.5f, 1.0f, false},
                             BoundCase{"part1", 0.5f, 0.04f, false}, BoundCase{"part1", 0.5f, 2.24f, false},
                             BoundCase{"part1", -0.7699f, 2.2399f, true}, BoundCase{"part3", 1.4999f, 0.0401f, true},
                             // the carpet patches
                             BoundCase{"vacume", -2.58f, 0.0f, false}, BoundCase{"vacume", -1.02f, 0.0f, false},
                             BoundCase{"vacume", -1.8f, 0.6f, false}, BoundCase{"vacume", -1.8f, -0.61f, false},
                             BoundCase{"vacume", -2.5799f, 0.5999f, true}, BoundCase{"vacume", 0.71f, 0.0f, false},
                             BoundCase{"vacume", 0.7099f, 0.6399f, true}, BoundCase{"vacume", 1.12f, -0.5f, false},
                             BoundCase{"vacume", 2.1699f, -0.8999f, true},
                             // between the patches the vacuum fades nothing
                             BoundCase{"vacume", -0.8f, 0.0f, false},
                             // the wall smudges
                             BoundCase{"towel", 3.06f, 1.3f, false}, BoundCase{"towel", 3.0601f, 1.1101f, true},
                             BoundCase{"towel", 4.56f, 0.9f, false}, BoundCase{"towel", 4.5599f, 1.1499f, true},
                             BoundCase{"towel", 4.3f, 2.12f, false}, BoundCase{"towel", 4.0001f, 2.1199f, true},
                             BoundCase{"towel", 4.0f, 1.5f, false}));

// 0.015 a frame in 32-bit floats: a patch is still there after 66 frames and gone after 67.
TEST(BedroomVacuum, HideDustComesOnTheFirstFrameAllThreePatchesAreBelowZero) {
  Bedroom b;
  for (int i = 0; i < 67; ++i) b.tool_at("vacume", -1.8f, 0.0f);
  for (int i = 0; i < 67; ++i) b.tool_at("vacume", 0.1f, 0.14f);
  drag* d = nullptr;
  for (int i = 0; i < 66; ++i) d = &b.tool_at("vacume", 1.645f, -0.505f);
  EXPECT_LT(d->alpha, 0);
  EXPECT_LT(d->beta, 0);
  EXPECT_GT(d->gema, 0);
  EXPECT_EQ(b.at("carpet_dust3").sprite->color.a, d->gema);
  EXPECT_FALSE(b.r.logged("floor carpet dust khatam ho gae ha"));
  b.tool_at("vacume", 1.645f, -0.505f);
  EXPECT_LT(d->gema, 0);
  EXPECT_EQ(b.r.count("floor carpet dust khatam ho gae ha"), 1);
  EXPECT_EQ(b.at("vacume").get<drag>(), nullptr);  // hide_dust took the tool away
  EXPECT_FALSE(b.at("vacumesound").audio->is_playing());
}

// 0.02 a frame: 50 frames leave a trace, the 51st wipes it.
TEST(BedroomTowel, RemoveTowelComesOnTheFirstFrameBothSmudgesAreBelowZero) {
  Bedroom b;
  drag* d = nullptr;
  for (int i = 0; i < 51; ++i) d = &b.tool_at("towel", 3.415f, 1.365f);
  for (int i = 0; i < 50; ++i) b.tool_at("towel", 4.315f, 0.925f);
  EXPECT_LT(d->dust, 0);
  EXPECT_GT(d->dust1, 0);
  EXPECT_NE(b.at("towel").get<drag>(), nullptr);
  b.tool_at("towel", 4.315f, 0.925f);
  EXPECT_LT(d->dust1, 0);
  EXPECT_EQ(b.at("towel").get<drag>(), nullptr);  // remove_towel took the tool away
}

// A held vacuum asks for its hum on every frame; the hum starts once and runs on, and the
// release stops it.
TEST(BedroomVacuum, HumStartsOnceWhileHeldAndStopsOnRelease) {
  Bedroom b;
  Object& v = b.at("vacume");
  v.set_position({1.690406f, 0.04719663f, 0});
  v.add<drag>();
  b.r.frames(1);
  b.r.down({1.69f, 0.3f});
  b.r.frames(2);
  eng::AudioSource& hum = *b.at("vacumesound").audio;
  ASSERT_TRUE(hum.is_playing());
  const double started = hum.started_at();
  b.r.move({-0.8f, 0.3f});
  b.r.frames(30);
  EXPECT_TRUE(hum.is_playing());
  EXPECT_EQ(hum.started_at(), started);
  b.r.up({-0.8f, 0.3f});
  b.r.frames(1);
  EXPECT_FALSE(hum.is_playing());
  EXPECT_NEAR(v.position().x, 1.690406f, 1e-5);  // back home
  EXPECT_NEAR(v.position().y, 0.04719663f, 1e-5);
}

struct RateCase {
  const char* what;
  int rated, count_before;
  bool online;
  int count_after;
  bool panel_shown, next_enabled;
  std::vector<std::string> lines;  // logged in this order
};

class RateUsDecision : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateUsDecision, AtTheLevelsEnd) {
  const RateCase& c = GetParam();
  Bedroom b({{"rated", c.rated}, {"rateUsCheck", c.count_before}});
  b.r.engine.app().set_reachability(c.online ? 2 : 0);
  b.game().chair_count = 8.0f;
  b.r.lines.clear();
  b.level().next_level();
  EXPECT_EQ(b.r.engine.prefs().get_int("rateUsCheck"), c.count_after) << c.what;
  EXPECT_EQ(b.r.engine.find("rateus") != nullptr, c.panel_shown) << c.what;
  EXPECT_EQ(b.at("next_level").button->enabled, c.next_enabled) << c.what;
  EXPECT_EQ(b.r.lines, c.lines) << c.what;
  EXPECT_EQ(b.r.engine.prefs().get_int("level2_saves"), 1) << c.what;  // the room is done
  EXPECT_EQ(b.game().chair_count, 1.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RateUsDecision,
    ::testing::Values(RateCase{"first completion online", 0, 0, true, 1, true, false, {"1", "Network is ok!"}},
                      RateCase{"second completion online", 0, 1, true, 2, false, true, {"Network is ok!"}},
                      RateCase{"third completion online", 0, 2, true, 3, true, false, {"3", "Network is ok!"}},
                      RateCase{"already rated", 1, 5, true, 5, false, true, {}},
                      RateCase{"offline", 0, 0, false, 1, false, true, {"Error. Check internet connection!"}}));

// The kitchen is unlocked once, when the last task is done, whatever the way out.
TEST(BedroomUnlock, WrittenWhenTheLastTaskIsDoneAndNotWrittenAgain) {
  Bedroom b({{"rated", 1}});
  b.level().next_level();
  EXPECT_EQ(b.r.engine.prefs().get_int("level2_saves"), 1);
  Bedroom again({{"rated", 1}, {"level2_saves", 1}});
  again.level().next_level();
  again.level().chalaga();
  EXPECT_EQ(again.r.engine.prefs().get_int("level2_saves"), 1);
}

}  // namespace
