// The generic drag behaviours: Drag follows the pointer keeping the grab offset at depth 0,
// DragMixIngredients retires an ingredient dropped strictly inside the mixing place, RotateAxix
// turns a knob without a jump when it is grabbed.
#include <gtest/gtest.h>

#include "components/Drag.h"
#include "components/DragMixIngredients.h"
#include "components/RotateAxix.h"
#include "test_support.h"

using eng::Object;
using eng::Vec3;
using testing_support::Rig;

namespace {

struct Fixture {
  Rig r;
  Fixture() {
    std::string err;
    EXPECT_TRUE(r.engine.load_scene_now("drag_fixture", err)) << err;
    r.frames(1);
  }
  Object& at(const char* name) { return *r.engine.find(name); }
};

}  // namespace

TEST(Drag, KeepsTheGrabOffsetAndComesToDepthZero) {
  Fixture f;
  Object& block = f.at("block");
  auto* d = block.get<Drag>();
  ASSERT_NE(d, nullptr);
  std::vector<std::string> heard;
  d->ActionDownEvent.add([&] { heard.push_back("down"); });
  const int move_token = d->ActionMoveEvent.add([&] { heard.push_back("move"); });
  d->ActionUpEvent.add([&] { heard.push_back("up"); });
  f.r.engine.input().set_cursor_visible(false);

  // Grabbed 0.3 left of and 0.2 below its centre.
  f.r.down({-2.8f, 1.3f});
  f.r.frames(1);
  EXPECT_NEAR(d->offset.x, 0.3f, 0.01f);
  EXPECT_NEAR(d->offset.y, 0.2f, 0.01f);
  EXPECT_FLOAT_EQ(d->offset.z, 5);
  EXPECT_FLOAT_EQ(block.position().z, 5);  // nothing moves before the first drag frame

  f.r.move({0.0f, -1.0f});
  f.r.frames(1);
  EXPECT_NEAR(block.position().x, 0.3f, 0.01f);
  EXPECT_NEAR(block.position().y, -0.8f, 0.01f);
  EXPECT_FLOAT_EQ(block.position().z, 0);

  d->ActionMoveEvent.remove(move_token);
  f.r.frames(2);  // held still: the block stays, no one hears the moves any more
  EXPECT_NEAR(block.position().x, 0.3f, 0.01f);
  f.r.up({0.0f, -1.0f});
  f.r.frames(1);
  EXPECT_TRUE(f.r.engine.input().cursor_visible());
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "move", "up"}));
}

struct MixCase {
  float x, y;
  bool retired;
};

class MixPlace : public ::testing::TestWithParam<MixCase> {};

// The mixing place's four bounds, each exactly on it (outside) and just inside.
TEST_P(MixPlace, IsStrictlyInside) {
  Fixture f;
  Object& berry = f.at("berry");
  auto* m = berry.get<DragMixIngredients>();
  berry.set_position({GetParam().x, GetParam().y, 0});
  EXPECT_EQ(m->doBasicCollison(), GetParam().retired);
  f.r.frames(1);
  EXPECT_EQ(berry.get<DragMixIngredients>() == nullptr, GetParam().retired);
  EXPECT_EQ(berry.box() == nullptr, GetParam().retired);
  EXPECT_EQ(f.at("Arrow").sprite->color.a, GetParam().retired ? 0.0f : 1.0f);
  EXPECT_EQ(berry.sprite->order, GetParam().retired ? 10 : 60);
}

INSTANTIATE_TEST_SUITE_P(Bounds, MixPlace,
                         ::testing::Values(MixCase{1.16f, 1.5f, false}, MixCase{2.31f, 1.5f, false},
                                           MixCase{1.7f, 0.67f, false}, MixCase{1.7f, 2.55f, false},
                                           MixCase{1.1601f, 1.5f, true}, MixCase{2.3099f, 1.5f, true},
                                           MixCase{1.7f, 0.6701f, true}, MixCase{1.7f, 2.5499f, true}));

TEST(DragMixIngredients, ChangeOrderShiftsSpritesBeforeTiledSpritesOfActiveObjects) {
  Fixture f;
  f.at("berry").get<DragMixIngredients>()->changeOrder(-50);
  Object& berry = f.at("berry");
  Object* leaf = nullptr;
  Object* seed = nullptr;
  Object* stem = nullptr;
  for (Object* c : berry.children()) {
    if (c->name() == "leaf") leaf = c;
    if (c->name() == "seed") seed = c;
    if (c->name() == "stem") stem = c;
  }
  ASSERT_TRUE(leaf && seed && stem);
  EXPECT_EQ(berry.sprite->order, 10);
  EXPECT_EQ(leaf->sprite->order, 11);  // a sprite and a tiled sprite: only the sprite moves
  EXPECT_EQ(leaf->tiled->order, 10);
  EXPECT_EQ(seed->tiled->order, -30);  // only a tiled sprite: it moves
  EXPECT_EQ(stem->sprite->order, 62);  // inactive: left alone
}

TEST(DragMixIngredients, DroppedInsideNoLongerFollowsThePointer) {
  Fixture f;
  Object& berry = f.at("berry");
  f.r.down({-1.0f, -1.5f});
  f.r.frames(1);
  f.r.move({1.7f, 1.5f});
  f.r.frames(1);
  EXPECT_TRUE(berry.get<DragMixIngredients>()->doBasicCollison());
  f.r.move({-3.0f, -2.0f});
  f.r.frames(2);
  EXPECT_NEAR(berry.position().x, 1.7f, 0.01f);
  EXPECT_NEAR(berry.position().y, 1.5f, 0.01f);
}

TEST(RotateAxix, ATurnedKnobDoesNotJumpWhenGrabbedAndTurnsWithThePointer) {
  Fixture f;
  Object& knob = f.at("knob");
  // Grab it on its upper right, at 45 degrees from its centre.
  f.r.down({2.9f, -1.1f});
  f.r.frames(1);
  EXPECT_TRUE(f.r.logged("123"));
  f.r.frames(2);
  EXPECT_NEAR(knob.euler().z, 30, 0.5);
  // The pointer goes round to straight above the centre: 45 degrees further.
  f.r.move({2.5f, -0.9f});
  f.r.frames(1);
  EXPECT_NEAR(knob.euler().z, 75, 0.5);
  f.r.move({2.0f, -1.5f});  // straight left: 180 degrees from the grab's 45, so 30 + 135
  f.r.frames(1);
  EXPECT_NEAR(knob.euler().z, 165, 0.5);
}
