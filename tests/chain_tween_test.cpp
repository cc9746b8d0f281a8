/*
 * Feeds time steps by hand to eng::ChainTweens over a real eng::World and checks where the objects
 * end up. The tests create objects, start tweens through the chained setters, advance the clocks,
 * then read local positions, callback counters and chain.count(). Game time and real time go into
 * update() as separate arguments, so a test can freeze one while the other runs on. Both the world
 * and the tween set belong to the fixture, which gives each test fresh ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/chain_tween.h"
#include "platform/core/world.h"

using eng::Ease;
using eng::Object;
using eng::Vec3;

namespace {

class ChainTweenTest : public testing::Test {
 protected:
  // Game and real time in steps of 0.125 s (exact sums).
  void run(float seconds, float game_scale = 1) {
    // The test comes before each step, so run(0.5f) makes exactly four updates. With game_scale 0
    // the game clock gets 0 while the real clock still gets 0.125.
    for (float t = 0; t < seconds; t += 0.125f) chain.update(0.125f * game_scale, 0.125f);
  }

  // Must stay declared before chain: members are built in this order and destroyed in reverse, so
  // the world outlives the tween set constructed from it.
  eng::World world;
  eng::ChainTweens chain{world};
};

// The parent's offset and scale would expose a mix-up of local and world space: halfway, local x
// is 2 while world x is 10 + 2 * 2 = 14.
TEST_F(ChainTweenTest, LocalMoveOfAChild) {
  Object& parent = world.create("panel");
  parent.set_position({10, 0, 0});
  parent.set_local_scale({2, 2, 2});
  Object& o = world.create("badge", &parent);
  o.set_local_position({0, 0, 1});
  chain.local_move(o, {4, 2, -1}, 1).set_ease(Ease::Linear);
  run(0.5f);
  EXPECT_EQ(o.local_position(), (Vec3{2, 1, 0}));
  run(0.5f);
  EXPECT_EQ(o.local_position(), (Vec3{4, 2, -1}));
  EXPECT_EQ(chain.count(), 0u);
}

// A tween that wrote back its whole start vector would return y from 7 to 3.
TEST_F(ChainTweenTest, LocalMoveXLeavesTheOtherAxes) {
  Object& o = world.create("panel");
  o.set_local_position({-8, 3, 5});
  chain.local_move_x(o, 0, 1).set_ease(Ease::Linear);
  run(0.5f);
  EXPECT_EQ(o.local_position(), (Vec3{-4, 3, 5}));
  o.set_local_position({-4, 7, 5});  // another system moves y meanwhile
  run(0.5f);
  EXPECT_EQ(o.local_position(), (Vec3{0, 7, 5}));
}

// Halfway from 0 to 8, OutQuad gives 6 and OutBack has already overshot to about 8.7, so the two
// curves cannot be confused.
TEST_F(ChainTweenTest, EaseDefaultsToOutQuad) {
  Object& a = world.create("a");
  Object& b = world.create("b");
  chain.local_move_x(a, 8, 1);
  chain.local_move_x(b, 8, 1).set_ease(Ease::OutBack);
  run(0.5f);
  EXPECT_FLOAT_EQ(a.local_position().x, eng::ease(Ease::OutQuad, 0, 8, 0.5f));
  EXPECT_FLOAT_EQ(b.local_position().x, eng::ease(Ease::OutBack, 0, 8, 0.5f));
}

// The start value is read when the delay ends. From 4 to 8, half the duration gives 6; a start
// captured at the call would be 0 and give 4.
TEST_F(ChainTweenTest, DelayDefersTheStartAndItsStartValue) {
  Object& o = world.create("panel");
  chain.local_move_x(o, 8, 1).set_delay(0.5f).set_ease(Ease::Linear);
  run(0.25f);
  o.set_local_position({4, 0, 0});
  run(0.25f);
  EXPECT_EQ(o.local_position().x, 4.0f);
  run(0.5f);
  EXPECT_FLOAT_EQ(o.local_position().x, 6);
  run(0.5f);
  EXPECT_EQ(o.local_position().x, 8.0f);
}

// The delay also counts in real time: 0.25 + 0.5 uses up the 0.75 s exactly. The one tween left is
// the game-time one.
TEST_F(ChainTweenTest, RealTimeRunsWhileTheGameIsFrozen) {
  Object& real = world.create("real");
  Object& game = world.create("game");
  int done = 0;
  chain.local_move_x(real, 8, 0.5f).set_delay(0.25f).set_real_time().on_complete([&] { ++done; });
  chain.local_move_x(game, 8, 0.5f);
  run(0.75f, 0);
  EXPECT_EQ(real.local_position().x, 8.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(game.local_position().x, 0.0f);
  EXPECT_EQ(chain.count(), 1u);
  chain.local_move_x(real, 0, 0.5f).set_real_time(false);
  run(1, 0);
  EXPECT_EQ(real.local_position().x, 8.0f);
}

// The callback records the position it sees, so a call before the final write would store
// something other than 3. Running well past the end would reveal a second call.
TEST_F(ChainTweenTest, CompletionComesOnceAfterTheFinalValue) {
  Object& o = world.create("panel");
  std::vector<float> seen;
  chain.local_move(o, {3, 4, 0}, 0.5f).on_complete([&] { seen.push_back(o.local_position().x); });
  run(0.375f);
  EXPECT_TRUE(seen.empty());
  run(2);
  EXPECT_EQ(seen, std::vector<float>{3});
}

// Neither clock moves here, so the tween has to finish on its zero duration alone; a plain elapsed
// / duration would be 0 / 0.
TEST_F(ChainTweenTest, ZeroDurationLandsOnTheFirstUpdate) {
  Object& o = world.create("panel");
  int done = 0;
  chain.local_move(o, {3, 4, 0}, 0).on_complete([&] { ++done; });
  chain.update(0, 0);
  EXPECT_EQ(o.local_position(), (Vec3{3, 4, 0}));
  EXPECT_EQ(done, 1);
}

// The callback adds a tween while update() is still working through them. The new one is kept, and
// x is still 4 because it takes no share of the step that finished the first.
TEST_F(ChainTweenTest, ACallbackMayChainTheNextTween) {
  Object& o = world.create("panel");
  chain.local_move_x(o, 4, 0.25f).set_ease(Ease::Linear).on_complete([&] {
    chain.local_move_x(o, 0, 0.25f).set_ease(Ease::Linear);
  });
  run(0.25f);
  EXPECT_EQ(o.local_position().x, 4.0f);
  EXPECT_EQ(chain.count(), 1u);
  run(0.25f);
  EXPECT_EQ(o.local_position().x, 0.0f);
}

// Cancelling covers the running tween, which stops halfway at x 4, and the delayed one, which
// would have pulled y and z to 1. The total of 10 means only the other object's callback ran, and
// once.
TEST_F(ChainTweenTest, CancelEndsTheObjectsTweensWithoutCallbacks) {
  Object& o = world.create("panel");
  Object& other = world.create("other");
  int calls = 0;
  chain.local_move_x(o, 8, 1).set_ease(Ease::Linear).on_complete([&] { ++calls; });
  eng::ChainTween& late = chain.local_move(o, {1, 1, 1}, 1).set_delay(2).on_complete([&] { ++calls; });
  chain.local_move_x(other, 8, 1).on_complete([&] { calls += 10; });
  run(0.5f);
  chain.cancel(o.id());
  late.set_ease(Ease::InQuad);  // still a live reference this frame
  EXPECT_EQ(chain.count(), 1u);
  run(3);
  EXPECT_EQ(o.local_position(), (Vec3{4, 0, 0}));
  EXPECT_EQ(calls, 10);
}

// Covers both stages of destruction. The flush comes before pending is destroyed, so freed is
// fully removed while pending is only marked; swapping those lines would lose the second case.
TEST_F(ChainTweenTest, ATweenOfAGoneObjectEndsSilently) {
  Object& pending = world.create("pending");
  Object& freed = world.create("freed");
  int calls = 0;
  chain.local_move_x(pending, 8, 1).on_complete([&] { ++calls; });
  chain.local_move_x(freed, 8, 1).on_complete([&] { ++calls; });
  run(0.25f);
  world.destroy(freed);
  world.flush_destroyed();
  world.destroy(pending);
  run(2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(chain.count(), 0u);
}

}  // namespace
