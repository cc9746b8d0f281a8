// The store room's drag tool and level script where a play script cannot look closely enough:
// the target regions at their exact bounds, the rubbing counters crossing 0 on the exact frame,
// the screwdriver that opens a nut once however long it stays on it, the shower's spray that
// must stop when the window is rinsed while the shower is still held, and the fan's cover that
// a second tap must not lift again.
#include <gtest/gtest.h>

#include <ostream>

#include "game/GameManager.h"
#include "level_test_support.h"
#include "levels/store/store.h"
#include "levels/store/store_drag1.h"

using eng::Object;

namespace {

// The store scene loaded and started; the close-ups stand at the origin, as they do while their
// tools can be dragged.
struct Store : testing_support::LevelRig<store_drag1> {
  Store() { open("store", {"exhaust_repair", "clean_window"}); }
  store& level() { return *at("Store").get<store>(); }
};

struct BoundCase {
  const char* object;
  float x, y;
  bool hit;
  int nut = 0;  // for the screwdriver: the nut whose flag is up
};

// Names the case in test listings (not its bytes, which hold a pointer).
void PrintTo(const BoundCase& c, std::ostream* os) {
  *os << c.object << " at " << c.x << " " << c.y << (c.hit ? " in" : " out");
}

class StoreTargetBounds : public ::testing::TestWithParam<BoundCase> {};

// Every kind of target, on a bound (outside) and just inside it.
TEST_P(StoreTargetBounds, CountOnlyStrictlyInside) {
  const BoundCase& c = GetParam();
  Store s;
  GameManager& gm = s.game();
  bool* flags[] = {&gm.boolnut1, &gm.boolnut2, &gm.boolnut3, &gm.boolnut4};
  if (c.nut) *flags[c.nut - 1] = true;
  store_drag1& d = s.tool_at(c.object, c.x, c.y);
  const std::string name = c.object;
  bool hit = false;
  if (name == "screwdriver") hit = !*flags[c.nut - 1];  // its open step lowered the flag
  else if (name == "towel") hit = d.alpha < 1;
  else if (name == "windowtowel") hit = d.beta < 1 || d.gema < 1;
  else if (name == "shower") hit = d.water1 < 1 || d.water2 < 1;
  else  // an item is taken over by its fit step, which takes its tool away
    hit = s.at(c.object).get<store_drag1>() == nullptr;
  EXPECT_EQ(hit, c.hit) << name << " at " << c.x << ", " << c.y;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreTargetBounds,
    ::testing::Values(
        // the bulb region: x -2.15..-0.63, y 1.5..2.38
        BoundCase{"bulb1", -2.15f, 2.0f, false}, BoundCase{"bulb1", -0.63f, 2.0f, false},
        BoundCase{"bulb2", -1.4f, 1.5f, false}, BoundCase{"bulb3", -1.4f, 2.38f, false},
        BoundCase{"bulb1", -2.1499f, 1.5001f, true}, BoundCase{"bulb3", -0.6301f, 2.3799f, true},
        // the tool region: x -3.46..-0.38, y -1.41..1.52, shared by the tools and three chemicals
        BoundCase{"toola", -3.46f, 0.0f, false}, BoundCase{"toolp", -0.38f, 0.0f, false},
        BoundCase{"toolq", -2.0f, -1.41f, false}, BoundCase{"toolr", -2.0f, 1.52f, false},
        BoundCase{"toolg", -3.4599f, -1.4099f, true}, BoundCase{"chemicalb", -0.3801f, 1.5199f, true},
        BoundCase{"chemicalf1", -3.46f, 1.0f, false}, BoundCase{"chemicalf2", -1.0f, 1.5199f, true},
        // the jug's shelf under the window: x -4.45..-3.0, y -0.6..0.95
        BoundCase{"chemicalc", -4.45f, 0.2f, false}, BoundCase{"chemicalc", -3.6f, 0.95f, false},
        BoundCase{"chemicalc", -4.4499f, -0.5999f, true}, BoundCase{"chemicalc", -3.0001f, 0.9499f, true},
        BoundCase{"chemicalc", -3.8f, -0.61f, false},
        // a chemical of the shelf is not taken in the corner, nor the corner's jug on the board
        BoundCase{"chemicalb", -3.8f, -1.2f, false}, BoundCase{"chemicalc", -2.0f, 0.0f, false},
        // the wardrobe: the two rails and the two sides' shelves
        BoundCase{"suit1", -0.38f, 1.0f, false}, BoundCase{"suit1", 0.8299f, 1.9099f, true},
        BoundCase{"suitw2", 2.06f, 1.0f, false}, BoundCase{"suitw2", 3.0899f, 0.6401f, true},
        BoundCase{"suitw2", 0.2f, 1.2f, false}, BoundCase{"shoesw", 0.0f, -1.56f, false},
        BoundCase{"pink", 0.8899f, -0.2201f, true}, BoundCase{"shoesb", 3.19f, -0.5f, false},
        BoundCase{"brown", 2.0201f, -1.2399f, true}, BoundCase{"pink", 2.5f, -0.7f, false},
        BoundCase{"brown", 0.3f, -0.7f, false},
        // the four nuts, each only while its flag is up
        BoundCase{"screwdriver", -3.01f, 2.5f, false, 1}, BoundCase{"screwdriver", -1.8301f, 3.1999f, true, 1},
        BoundCase{"screwdriver", 2.08f, 2.6f, false, 2}, BoundCase{"screwdriver", 3.2699f, 2.1501f, true, 2},
        BoundCase{"screwdriver", 2.6f, -1.85f, false, 3}, BoundCase{"screwdriver", 2.1101f, -3.0899f, true, 3},
        BoundCase{"screwdriver", -1.79f, -2.5f, false, 4}, BoundCase{"screwdriver", -3.0799f, -1.8901f, true, 4},
        // the fan's hub and left blade: x -1.25..0.63, y -0.44..0.56
        BoundCase{"towel", -1.25f, 0.0f, false}, BoundCase{"towel", 0.0f, 0.56f, false},
        BoundCase{"towel", -1.2499f, -0.4399f, true}, BoundCase{"towel", 0.6299f, 0.5599f, true},
        // the window's halves: x -2.47..-0.48 and 0.18..2.39, y -1.94 / -1.44 .. 2.03
        BoundCase{"windowtowel", -0.48f, 0.0f, false}, BoundCase{"windowtowel", -2.4699f, -1.9399f, true},
        BoundCase{"windowtowel", 1.0f, -1.44f, false}, BoundCase{"windowtowel", 2.3899f, 2.0299f, true},
        BoundCase{"windowtowel", -0.2f, 0.5f, false}, BoundCase{"shower", 0.18f, 0.0f, false},
        BoundCase{"shower", 0.1801f, -1.4399f, true}, BoundCase{"shower", -1.0f, 2.03f, false},
        BoundCase{"shower", -0.4801f, 2.0299f, true}));

// The screwdriver on the wrong nut does nothing: the nuts are opened strictly in order.
TEST(StoreScrewdriver, TheNextNutDoesNothingWhileTheFlagOfAnotherIsUp) {
  Store s;
  s.game().boolnut1 = true;
  s.tool_at("screwdriver", 2.675f, 2.66f);  // nut 2's region
  EXPECT_TRUE(s.game().boolnut1);
  EXPECT_FALSE(s.game().boolnut2);
  EXPECT_FALSE(s.at("screwsound").audio->is_playing());
}

// Held on the nut for the whole second the nut takes, the screwdriver opens it once: one screw
// sound, not one started again on every frame; a second later the next nut's flag is up.
TEST(StoreScrewdriver, HeldOnTheNutItOpensItOnceAndTheNextNutFollows) {
  Store s;
  GameManager& gm = s.game();
  gm.boolnut1 = true;
  s.tool_at("screwdriver", -2.42f, 2.585f);
  EXPECT_FALSE(gm.boolnut1);
  eng::AudioSource& screw = *s.at("screwsound").audio;
  ASSERT_TRUE(screw.is_playing());
  const double started = screw.started_at();
  EXPECT_EQ(s.at("cover1").sprite->color.a, 1);
  EXPECT_EQ(s.at("screwdriver").sprite->color.a, 0);
  for (int i = 0; i < 50; ++i) {
    s.r.frames(1);
    s.tool_at("screwdriver", -2.42f, 2.585f);
  }
  EXPECT_EQ(screw.started_at(), started);
  EXPECT_FALSE(gm.boolnut1);
  EXPECT_FALSE(gm.boolnut2);
  s.r.frames(12);  // the shake ends a second after the open step: nut1effect
  EXPECT_TRUE(gm.boolnut2);
  EXPECT_EQ(s.at("cover1").sprite->color.a, 0);
  EXPECT_EQ(s.at("screwdriver").sprite->color.a, 1);
}

// 0.015 a frame in 32-bit floats: the fan's dust is still there after 66 frames and gone after 67.
TEST(StoreTowel, FrontwapsiComesOnTheFirstFrameTheDustIsBelowZero) {
  Store s;
  store_drag1* d = nullptr;
  for (int i = 0; i < 66; ++i) d = &s.tool_at("towel", 0.045f, 0.06f);
  EXPECT_GT(d->alpha, 0);
  EXPECT_EQ(s.at("dust").sprite->color.a, d->alpha);
  EXPECT_TRUE(s.at("rubsound").audio->is_playing());
  EXPECT_NE(s.at("towel").get<store_drag1>(), nullptr);
  s.tool_at("towel", 0.045f, 0.06f);
  EXPECT_LT(d->alpha, 0);
  EXPECT_EQ(s.at("towel").get<store_drag1>(), nullptr);  // the tool took itself off
  EXPECT_FALSE(s.at("rubsound").audio->is_playing());
  s.r.frames(70);  // frontwapsi: the towel leaves and the cover comes back
  EXPECT_NEAR(s.at("towel").position().x, 5.8791f, 1e-4);
  EXPECT_NEAR(s.at("bg1").position().y, 0.0f, 1e-4);
}

// 0.004 a frame: each half of the window needs 250 frames of the towel, its foam growing as its
// dirt fades; the shower step comes on the frame the second half reaches 0.
TEST(StoreWindowTowel, ShowerComesWhenBothHalvesReachZeroAndNotBefore) {
  Store s;
  store_drag1* d = nullptr;
  for (int i = 0; i < 600; ++i) d = &s.tool_at("windowtowel", -1.475f, 0.045f);
  EXPECT_LE(d->beta, 0);
  EXPECT_GT(d->beta1, 1);  // the left half's foam goes on growing while only it is rubbed
  EXPECT_EQ(s.at("bubble1").sprite->color.a, d->beta1);
  EXPECT_EQ(s.at("dust1").sprite->color.a, d->beta);
  int frames = 0;
  while (s.at("windowtowel").get<store_drag1>() && frames < 400) {
    s.tool_at("windowtowel", 1.285f, 0.295f);
    ++frames;
  }
  EXPECT_EQ(frames, 250);
  EXPECT_LE(d->gema, 0);
  EXPECT_FALSE(s.at("rubsound").audio->is_playing());
}

TEST(StoreShower, ShowmainComesWhenBothHalvesAreRinsedAndNotBefore) {
  Store s;
  int left = 0, right = 0;
  store_drag1* d = nullptr;
  do {
    d = &s.tool_at("shower", -1.475f, 0.045f);
    ++left;
  } while (d->water1 > 0 && left < 400);
  EXPECT_EQ(left, 250);
  EXPECT_EQ(s.at("bubble1").sprite->color.a, d->water1);
  EXPECT_NE(s.at("shower").get<store_drag1>(), nullptr);
  while (s.at("shower").get<store_drag1>() && right < 400) {
    s.tool_at("shower", 1.285f, 0.295f);
    ++right;
  }
  EXPECT_EQ(right, 250);
  s.r.frames(70);  // showmain: the next button comes in
  EXPECT_NEAR(s.at("next").position().x, 2.75f, 1e-4);
}

// The window is rinsed while the child still holds the shower: the tool is gone, so no release
// stops the spray; showmain does, and a new press on the leaving shower starts nothing.
TEST(StoreShower, RinsedWhileHeldTheSprayAndTheWaterStop) {
  Store s;
  Object& sh = s.at("shower");
  sh.set_position({-3.509552f, 0.701911f, 0});
  store_drag1* d = sh.add<store_drag1>();
  d->water2 = 0;
  d->water1 = 0.004f;
  s.r.frames(1);
  s.r.down({-3.509552f, 0.701911f});
  s.r.frames(2);
  ASSERT_TRUE(s.at("partical").emitter->is_playing());  // the press binding: startpartical
  ASSERT_TRUE(s.at("showersound").audio->is_playing());
  s.r.move({-1.475f, 0.045f});
  s.r.frames(2);
  EXPECT_EQ(sh.get<store_drag1>(), nullptr);
  EXPECT_FALSE(s.at("partical").emitter->is_playing());
  EXPECT_FALSE(s.at("showersound").audio->is_playing());
  s.r.up({-1.475f, 0.045f});
  s.r.frames(1);
  s.r.down({sh.position().x, sh.position().y});
  s.r.frames(2);
  EXPECT_FALSE(s.at("partical").emitter->is_playing());
  EXPECT_FALSE(s.at("showersound").audio->is_playing());
}

// The cover's button is off from the moment the cover is tapped, so a second tap as it lifts
// (or on it where it waits above the view) cannot run front again and give the towel a second
// tool.
TEST(StoreCover, ASecondTapOnTheLiftingCoverChangesNothing) {
  Store s;
  s.at("clean_window").set_position({-10.15345f, -0.08288519f, 0});
  s.at("bg1").button->enabled = true;  // as nut4effect leaves it after the first pass
  s.r.down({0, 0});
  s.r.up({0, 0});
  s.r.frames(1);
  EXPECT_FALSE(s.at("bg1").button->enabled);
  EXPECT_TRUE(s.game().screwbool);
  s.r.frames(20);  // still in view, lifting slowly at first
  const eng::Vec3 p = s.at("bg1").position();
  ASSERT_LT(p.y, 2.0f);
  s.r.down({p.x, p.y});
  s.r.up({p.x, p.y});
  s.r.frames(140);
  EXPECT_NEAR(s.at("bg1").position().y, 6.15f, 1e-4);
  int tools = 0;
  for (auto& b : s.at("towel").behaviours()) tools += b->live() && b->class_name() == "store_drag1";
  EXPECT_EQ(tools, 1);
  EXPECT_NEAR(s.at("towel").position().x, 2.765484f, 1e-4);
}

// After the level the store's flags are all down, so a replay in the same run starts afresh.
TEST(StoreEnd, ShowmainClearsTheFlagsOfTheFan) {
  Store s;
  GameManager& gm = s.game();
  gm.screwbool = gm.boolnut2 = true;
  s.level().showmain();
  EXPECT_FALSE(gm.screwbool || gm.boolnut1 || gm.boolnut2 || gm.boolnut3 || gm.boolnut4);
}

}  // namespace
