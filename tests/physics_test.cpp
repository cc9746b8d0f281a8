// Trigger events per fixed physics step, and gravity bodies.
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "test_support.h"

using namespace eng;
using testing_support::Rig;

namespace {

class Counter : public Behaviour {
 public:
  static constexpr const char* kClassName = "TriggerCounter";
  static void reflect(Reflect<Counter>&) {}
  int enters = 0, stays = 0, exits = 0;
  bool remove_collider_on_stay = false;
  void trigger_enter(const Contact&) override { ++enters; }
  void trigger_stay(const Contact&) override {
    ++stays;
    if (remove_collider_on_stay) object().remove_box();
  }
  void trigger_exit(const Contact&) override { ++exits; }
};
TIDY_REGISTER(Counter);

Object& collider_at(Rig& r, const std::string& name, Vec2 at, bool trigger, const std::string& tag = "") {
  Object& o = r.engine.create(name);
  o.set_position({at.x, at.y, 0});
  Collider c;
  c.size = {1, 1};
  c.trigger = trigger;
  c.tag = tag;
  o.add_box(c);
  return o;
}

}  // namespace

TEST(Triggers, StillToolUnderAFingerStaysOncePerStep) {
  Rig r;
  Object& dirt = collider_at(r, "dirt", {0, 0}, true);
  Object& tool = collider_at(r, "tool", {3, 0}, false, "alpha");
  auto* c = dirt.add<Counter>();
  r.frames(1);
  // Pick the tool up and drop it on the dirt with the finger still down.
  r.down({3, 0});
  r.frames(1);
  tool.set_position({0.2f, 0, 0});
  r.frames(50, 0.02);  // 50 frames of exactly one step each
  EXPECT_EQ(c->enters, 1);
  EXPECT_EQ(c->stays, 50);
  // 30 fps: two steps a frame, two stays a frame.
  r.frames(10, 0.04);
  EXPECT_EQ(c->stays, 70);
  r.up({0.2f, 0});
  r.frames(1, 0.02);
  // Let go and lying still: static pair, no more stays, no exit either.
  const int stays = c->stays;
  r.frames(10, 0.02);
  EXPECT_EQ(c->stays, stays);
  tool.set_position({5, 0, 0});
  r.frames(1, 0.02);
  EXPECT_EQ(c->exits, 1);
}

TEST(Triggers, TwoStaticCollidersReportNothing) {
  Rig r;
  Object& a = collider_at(r, "a", {0, 0}, true);
  collider_at(r, "b", {0.5f, 0}, false);
  auto* c = a.add<Counter>();
  r.frames(20, 0.02);
  EXPECT_EQ(c->stays, 0);
}

TEST(Triggers, BodyMakesAPairReportEvenWhenStill) {
  Rig r;
  Object& a = collider_at(r, "a", {0, 0}, true);
  Object& b = collider_at(r, "b", {0.5f, 0}, false);
  b.body = Body{};
  auto* c = a.add<Counter>();
  r.frames(20, 0.02);
  EXPECT_EQ(c->enters, 1);
  EXPECT_EQ(c->stays, 20);
}

TEST(Triggers, ColliderAddedWhileOverlappingEnters) {
  Rig r;
  Object& a = collider_at(r, "a", {0, 0}, true);
  auto* c = a.add<Counter>();
  Object& b = r.engine.create("b");
  b.body = Body{};
  r.frames(2, 0.02);
  b.add_box();
  r.frames(1, 0.02);
  EXPECT_EQ(c->enters, 1);
}

TEST(Triggers, RemovedColliderStopsEventsWithinTheSameFrame) {
  Rig r;
  Object& a = collider_at(r, "a", {0, 0}, true);
  Object& b = collider_at(r, "b", {0.5f, 0}, false);
  b.body = Body{};
  auto* c = a.add<Counter>();
  c->remove_collider_on_stay = true;
  r.frames(1, 0.1);  // five steps in one frame
  EXPECT_EQ(c->stays, 1);
  EXPECT_EQ(c->exits, 0);
}

TEST(Triggers, TimeScaleZeroStopsPhysics) {
  Rig r;
  Object& a = collider_at(r, "a", {0, 0}, true);
  Object& b = collider_at(r, "b", {0.5f, 0}, false);
  b.body = Body{};
  auto* c = a.add<Counter>();
  r.engine.set_time_scale(0);
  r.frames(30);
  EXPECT_EQ(c->stays, 0);
}

TEST(Gravity, OffStaysPutOnFallsFromRestAndRaisesNoEvents) {
  Rig r;
  Object& trigger = collider_at(r, "zone", {0, -1}, true);
  auto* c = trigger.add<Counter>();
  Object& piece = collider_at(r, "piece", {0, 0}, false);
  piece.body = Body{false};
  r.frames(10, 0.02);
  EXPECT_EQ(piece.position().y, 0);
  const int stays = c->stays;
  piece.body->gravity = true;
  r.frames(1, 0.02);
  EXPECT_LT(piece.position().y, 0);
  EXPECT_GT(piece.position().y, -0.01f);  // from rest
  r.frames(30, 0.02);
  EXPECT_LT(piece.position().y, -1);
  EXPECT_EQ(c->stays, stays);
}
