// The kitchen's drag tool and level script where a play script cannot look closely enough: the
// target regions at their exact bounds, the mud crossing 0.5 and 0 on the exact frame, the
// sponge that must keep its collider for the next dish, the water turned off and the bathroom
// unlocked when the last dish is clean, and the hammer's knocks on their seconds.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "level_test_support.h"
#include "levels/kitchen/kitchen.h"
#include "levels/kitchen/kitchen_drag.h"

using eng::Object;

namespace {

constexpr float kSinkX = -1.58f, kSinkY = -1.035f;  // the middle of the sink region

// The kitchen scene loaded and started; both close-ups stand at the origin, as they do while
// their objects can be dragged.
struct Kitchen : testing_support::LevelRig<kitchen_drag> {
  Kitchen() { open("kitchen", {"pipe_repairing", "washing"}); }
  kitchen& level() { return *at("kitchen").get<kitchen>(); }
  float mud(const char* name) { return at(name).sprite->color.a; }
};

struct BoundCase {
  const char* object;
  float x, y;
  bool hit;
};

class KitchenTargetBounds : public ::testing::TestWithParam<BoundCase> {};

// Every region of the kitchen, at each bound (outside) and just inside it.
TEST_P(KitchenTargetBounds, CountOnlyStrictlyInside) {
  const BoundCase& c = GetParam();
  Kitchen k;
  const std::string name = c.object;
  k.tool_at(c.object, c.x, c.y);
  bool hit;
  if (name == "mplate") {
    hit = k.game().platebool && k.mud("mud_plate") < 1;
  } else if (name == "spunch") {  // rubs the plate, whose wash flag is up
    k.game().platebool = true;
    k.tool_at(c.object, c.x, c.y);
    hit = k.mud("mud_plate") < 1;
  } else {  // a bottle, a dish-set piece, the hammer or a pipe piece is taken over at once
    hit = k.at(c.object).get<kitchen_drag>() == nullptr;
  }
  EXPECT_EQ(hit, c.hit) << name << " at " << c.x << ", " << c.y;
  if (name == "bottle_wine") {
    EXPECT_EQ(k.game().bottle_count, c.hit ? 2.0f : 1.0f);
    EXPECT_EQ(k.r.logged("count 2"), c.hit);
  }
}

constexpr float hx = 1.07f, hy = 0.17f;  // the hammer's head from its grip

INSTANTIATE_TEST_SUITE_P(
    Table, KitchenTargetBounds,
    ::testing::Values(
        // the shelf: x 1.03..2.73, y -0.17..0.89
        BoundCase{"bottle_wine", 1.03f, 0.3f, false}, BoundCase{"bottle_wine", 2.73f, 0.3f, false},
        BoundCase{"bottle_wine", 1.8f, -0.17f, false}, BoundCase{"bottle_wine", 1.8f, 0.89f, false},
        BoundCase{"bottle_wine", 1.0301f, -0.1699f, true}, BoundCase{"bottle_wine", 2.7299f, 0.8899f, true},
        // the basket, narrow (x 2.63..4.54, y -2.23..-1.38) and wide (x 2.39.., y -2.98..)
        BoundCase{"chamcha", 2.63f, -1.8f, false}, BoundCase{"chamcha", 4.54f, -1.8f, false},
        BoundCase{"chamcha", 3.5f, -2.23f, false}, BoundCase{"chamcha", 3.5f, -1.38f, false},
        BoundCase{"chamcha", 2.6301f, -2.2299f, true}, BoundCase{"w_cup", 4.5399f, -1.3801f, true},
        BoundCase{"b_jug", 2.5f, -2.5f, false}, BoundCase{"b_cup", 2.5f, -2.5f, false},
        BoundCase{"plate", 2.39f, -2.5f, false}, BoundCase{"plate", 3.5f, -2.98f, false},
        BoundCase{"plate", 2.3901f, -2.9799f, true}, BoundCase{"g_cup", 2.5f, -2.5f, true},
        // the pipe, for the hammer's head: x -0.63..1.01, y -0.63..0.95; the hammer's position
        // is its grip, the head's middle 1.07 to the right and 0.17 up (hx, hy below)
        BoundCase{"hammer", -0.63f - hx, 0.1f - hy, false}, BoundCase{"hammer", 1.01f - hx, 0.1f - hy, false},
        BoundCase{"hammer", 0.2f - hx, -0.63f - hy, false}, BoundCase{"hammer", 0.2f - hx, 0.95f - hy, false},
        BoundCase{"hammer", -0.6299f - hx, 0.9499f - hy, true}, BoundCase{"hammer", 1.0099f - hx, -0.6299f - hy, true},
        // the grip on the pipe with the head past it does not knock
        BoundCase{"hammer", 0.2f, 0.1f, false},
        // the pipe seats
        BoundCase{"pipe1", -1.47f, 0.1f, false}, BoundCase{"pipe1", -0.75f, 0.1f, false},
        BoundCase{"pipe1", -1.1f, -0.26f, false}, BoundCase{"pipe1", -1.1f, 0.53f, false},
        BoundCase{"pipe1", -1.4699f, 0.5299f, true}, BoundCase{"pipe1", -0.7501f, -0.2599f, true},
        BoundCase{"pipe2", -0.16f, 0.5f, false}, BoundCase{"pipe2", 1.01f, 0.5f, false},
        BoundCase{"pipe2", 0.4f, 0.02f, false}, BoundCase{"pipe2", 0.4f, 0.95f, false},
        BoundCase{"pipe2", -0.1599f, 0.0201f, true}, BoundCase{"pipe2", 0.39f, 0.83f, true},
        BoundCase{"pipe3", 0.95f, 0.1f, false}, BoundCase{"pipe3", 1.9f, 0.1f, false},
        BoundCase{"pipe3", 1.4f, -0.38f, false}, BoundCase{"pipe3", 1.4f, 0.61f, false},
        BoundCase{"pipe3", 1.8999f, 0.6099f, true}, BoundCase{"pipe3", 0.9501f, -0.3799f, true},
        // the sink: x -2.98..-0.18, y -1.86..-0.21, for the dishes and the sponge
        BoundCase{"mplate", -2.98f, -1.0f, false}, BoundCase{"mplate", -0.18f, -1.0f, false},
        BoundCase{"mplate", -1.5f, -1.86f, false}, BoundCase{"mplate", -1.5f, -0.21f, false},
        BoundCase{"mplate", -2.9799f, -1.8599f, true}, BoundCase{"mplate", -0.1801f, -0.2101f, true},
        BoundCase{"spunch", -2.98f, -1.0f, false}, BoundCase{"spunch", -1.5f, -0.21f, false},
        BoundCase{"spunch", -0.1801f, -1.8599f, true}));

// In 32-bit floats the plate's mud (0.002 a frame) falls below 0.5 after 251 frames under the
// water and a cup's (0.003) after 167; the sponge is handed out on the next held frame, never
// at the frame that crossed. The sponge then needs 167 frames (0.003 each) to take the rest.
struct WashCase {
  const char* dish;
  const char* mud;
  bool GameManager::*flag;
  int wash_frames;
};

class KitchenWashAndRub : public ::testing::TestWithParam<WashCase> {};

TEST_P(KitchenWashAndRub, HandOverAndCleanOnTheExactFrame) {
  const WashCase& c = GetParam();
  Kitchen k;
  GameManager& gm = k.game();
  for (int i = 0; i < c.wash_frames; ++i) k.tool_at(c.dish, kSinkX, kSinkY);
  EXPECT_LT(k.mud(c.mud), 0.5f);
  EXPECT_TRUE(gm.*c.flag);
  EXPECT_FALSE(k.r.logged("spunch call ho gya ha"));
  EXPECT_NE(k.at(c.dish).get<kitchen_drag>(), nullptr);
  const float left = k.mud(c.mud);
  k.tool_at(c.dish, kSinkX, kSinkY);
  EXPECT_EQ(k.mud(c.mud), left);  // the hand-over frame fades nothing
  EXPECT_EQ(k.r.count("spunch call ho gya ha"), 1);
  EXPECT_EQ(k.at(c.dish).get<kitchen_drag>(), nullptr);
  ASSERT_NE(k.at("spunch").get<kitchen_drag>(), nullptr);  // the sponge is handed out

  for (int i = 0; i < 166; ++i) k.tool_at("spunch", kSinkX, kSinkY);
  EXPECT_GE(k.mud(c.mud), 0.0f);
  EXPECT_TRUE(gm.*c.flag);
  k.tool_at("spunch", kSinkX, kSinkY);
  EXPECT_LT(k.mud(c.mud), 0.0f);  // below 0 is fine: the colour is kept as it is
  EXPECT_FALSE(gm.*c.flag);       // put away on that very frame
  EXPECT_EQ(k.at("spunch").get<kitchen_drag>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, KitchenWashAndRub,
                         ::testing::Values(WashCase{"mplate", "mud_plate", &GameManager::platebool, 251},
                                           WashCase{"mchamcha", "mud", &GameManager::chamchabool, 167},
                                           WashCase{"mg_cup", "mud_g", &GameManager::gcupbool, 167},
                                           WashCase{"mw_cup", "mud_w", &GameManager::wcupbool, 167},
                                           WashCase{"mb_cup", "mud_b", &GameManager::bcupbool, 167},
                                           WashCase{"mb_jug", "mud_jug", &GameManager::jugbool, 167}));

// A mud at exactly 0.5 is still half there: that frame fades it, the next hands over.
TEST(KitchenWash, ExactlyHalfIsStillWashed) {
  Kitchen k;
  eng::Object& m = k.at("mud_g");
  m.sprite->color = {1, 1, 1, 0.5f};
  k.tool_at("mg_cup", kSinkX, kSinkY);
  EXPECT_EQ(k.mud("mud_g"), 0.5f - 0.003f);
  EXPECT_FALSE(k.r.logged("spunch call ho gya ha"));
  k.tool_at("mg_cup", kSinkX, kSinkY);
  EXPECT_TRUE(k.r.logged("spunch call ho gya ha"));
}

// The sponge rubs only a dish whose wash flag is up; a dish already put away keeps its mud.
TEST(KitchenWash, TheSpongeRubsOnlyTheDishUnderTheWater) {
  Kitchen k;
  for (int i = 0; i < 10; ++i) k.tool_at("spunch", kSinkX, kSinkY);
  for (const char* mud : {"mud_plate", "mud", "mud_g", "mud_w", "mud_b", "mud_jug"}) EXPECT_EQ(k.mud(mud), 1.0f) << mud;
  k.game().wcupbool = true;
  k.tool_at("spunch", kSinkX, kSinkY);
  EXPECT_EQ(k.mud("mud_w"), 1.0f - 0.003f);
  EXPECT_EQ(k.mud("mud_g"), 1.0f);
}

// Taking the tool away leaves the collider: the sponge must still be pressable for the next
// dish, five times over, or the washing could never be finished.
TEST(KitchenWash, TheSpongeKeepsItsColliderForTheNextDish) {
  Kitchen k;
  k.at("mud_plate").sprite->color = {1, 1, 1, 0.001f};
  k.game().platebool = true;
  k.level().spunch();
  k.tool_at("spunch", kSinkX, kSinkY);
  k.r.frames(1);  // the removals of the frame
  Object& sponge = k.at("spunch");
  EXPECT_EQ(sponge.get<kitchen_drag>(), nullptr);
  EXPECT_NE(sponge.box(), nullptr);
  EXPECT_NE(k.at("mplate").box(), nullptr);                  // the clean plate too: only a step takes a collider
  ASSERT_NE(k.at("mchamcha").get<kitchen_drag>(), nullptr);  // the spoon is next
  // The spoon's wash hands the sponge out again, and a finger reaches it at its own place.
  k.level().spunch();
  k.r.frames(70);  // the sponge is back home by now
  k.r.lines.clear();
  k.r.down({-4.175541f, -1.408925f});
  k.r.frames(1);
  EXPECT_TRUE(k.r.logged("mouse down"));
}

// The last dish clean: the water stops (sound and the running tap's particles) and the bathroom
// is unlocked at once, before the way out.
TEST(KitchenWash, TheLastDishTurnsTheWaterOffAndUnlocksTheBathroom) {
  Kitchen k;
  k.level().adding_drag();
  k.r.frames(1);
  ASSERT_TRUE(k.at("particlas").emitter->is_playing());
  ASSERT_TRUE(k.at("water").audio->is_playing());
  EXPECT_EQ(k.r.engine.prefs().get_int("level3_saves"), 0);
  k.at("mud_jug").sprite->color = {1, 1, 1, 0.001f};
  k.game().jugbool = true;
  k.game().platebool = false;
  k.level().spunch();
  k.tool_at("spunch", kSinkX, kSinkY);
  EXPECT_FALSE(k.at("particlas").emitter->is_playing());
  EXPECT_FALSE(k.at("water").audio->is_playing());
  EXPECT_EQ(k.r.engine.prefs().get_int("level3_saves"), 1);
  k.level().nextlevel();
  EXPECT_EQ(k.r.engine.prefs().get_int("level3_saves"), 1);
}

// The hammer needs no help: from its arrival at the pipe, the middle piece falls after 4 s, the
// first 3 s later and the end 3 s after that, when the new pieces start to come up.
TEST(KitchenPipe, TheKnocksComeOnTheirSeconds) {
  Kitchen k;
  k.level().pipe_repairing();
  k.tool_at("hammer", 0.19f - 1.07f, 0.16f - 0.17f);  // the head on the pipe
  const double t0 = k.r.engine.time_precise();
  double fell[3] = {-1, -1, -1};
  double new_pieces = -1;
  const char* pieces[3] = {"middle", "first", "end"};
  const float pipe1_start = k.at("pipe1").position().y;
  for (int f = 0; f < 12 * 60; ++f) {
    k.r.frames(1);
    const double t = k.r.engine.time_precise() - t0;
    for (int i = 0; i < 3; ++i)
      if (fell[i] < 0 && k.at(pieces[i]).body->gravity) fell[i] = t;
    if (new_pieces < 0 && k.at("pipe1").position().y != pipe1_start) new_pieces = t;
  }
  EXPECT_NEAR(fell[0], 4.0, 0.02);
  EXPECT_NEAR(fell[1], 7.0, 0.02);
  EXPECT_NEAR(fell[2], 10.0, 0.02);
  EXPECT_NEAR(new_pieces, 10.0, 0.04);
  EXPECT_EQ(k.r.count("Adding"), 1);
  EXPECT_EQ(k.at("hammer").box(), nullptr);
}

}  // namespace

namespace {

// A new pipe piece that already stands in its seat (the middle one comes up into it) fits at a
// quick tap: the press alone fits it, before any drag frame.
TEST(KitchenPipe, APieceAlreadyInItsSeatFitsAtATap) {
  Kitchen k;
  k.level().newpipe();
  k.r.frames(90);
  Object& first = k.at("pipe1");
  k.tool_at("pipe1", -1.11f, 0.135f);  // the first piece in place
  k.r.frames(90);
  EXPECT_EQ(first.get<kitchen_drag>(), nullptr);
  Object& middle = k.at("pipe2");
  ASSERT_NE(middle.get<kitchen_drag>(), nullptr);
  const eng::Vec3 p = middle.position();
  k.r.tap({p.x, p.y});
  EXPECT_EQ(middle.get<kitchen_drag>(), nullptr);
  k.r.frames(90);
  EXPECT_NEAR(middle.position().x, 0.1343169f, 0.01f);
  EXPECT_NEAR(middle.position().y, 0.05f, 0.01f);
}

}  // namespace
