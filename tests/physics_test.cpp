// Trigger events per fixed physics step, and gravity bodies.
#include <gtest/gtest.h>

#include "platform/core/physics.h"
#include "platform/core/registry.h"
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

namespace {

// Every trigger callback of a crowd, in the order heard: "self>other:E|S|X".
std::vector<std::string>* g_heard = nullptr;
class Ear : public Behaviour {
 public:
  static constexpr const char* kClassName = "TriggerEar";
  static void reflect(Reflect<Ear>&) {}
  void trigger_enter(const Contact& c) override { say(c, 'E'); }
  void trigger_stay(const Contact& c) override { say(c, 'S'); }
  void trigger_exit(const Contact& c) override { say(c, 'X'); }
  void say(const Contact& c, char e) { g_heard->push_back(object().name() + ">" + c.other.name() + ":" + e); }
};
TIDY_REGISTER(Ear);

}  // namespace

// Hundreds of colliders of mixed sizes (one huge, some points, negative and positive places):
// the events of each step are those that checking every pair gives, in the same order (pairs by
// the colliders' serials, enter, stay, exit; the earlier-made side hears first). The first steps
// scatter everything; the later ones nudge a few colliders, as a room's steps do, which the broad
// phase sorts from the step before.
TEST(Triggers, ACrowdHearsWhatEveryPairCheckedWouldHear) {
  Rig r;
  std::vector<std::string> heard;
  g_heard = &heard;
  struct Box {
    Object* o;
    float w, h;
  };
  std::vector<Box> boxes;
  uint32_t seed = 12345;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 400; ++i) {
    Object& o = r.engine.create("c" + std::to_string(i));
    Collider c;
    const float s = i == 7 ? 60.0f : i % 50 == 3 ? 0.0f : 0.2f + 1.5f * rnd();
    c.size = {s, i % 3 == 0 ? s * 0.5f : s};
    c.trigger = i % 4 != 1;
    o.add_box(c);
    o.body = Body{};  // moving: every overlapping pair stays
    o.add<Ear>();
    boxes.push_back({&o, c.size.x, c.size.y});
  }
  auto place = [&](int step) {
    for (size_t i = 0; i < boxes.size(); ++i) {
      Object* o = boxes[i].o;
      if (step < 2) {
        o->set_position({-20 + 40 * rnd(), -20 + 40 * rnd(), 0});
      } else if (i % 9 == static_cast<size_t>(step)) {
        const Vec3 p = o->position();
        o->set_position({p.x - 1.5f + 3 * rnd(), p.y - 1.5f + 3 * rnd(), 0});
      }
    }
  };
  auto overlapping = [&] {
    std::vector<std::vector<bool>> m(boxes.size(), std::vector<bool>(boxes.size()));
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const Rect a = collider_rect(*boxes[i].o, *boxes[i].o->box());
        const Rect b = collider_rect(*boxes[j].o, *boxes[j].o->box());
        m[i][j] = (boxes[i].o->box()->trigger || boxes[j].o->box()->trigger) && a.overlaps(b);
      }
    return m;
  };
  std::vector<std::vector<bool>> before(boxes.size(), std::vector<bool>(boxes.size()));
  r.frames(1);  // starts the behaviours
  heard.clear();
  for (int step = 0; step < 6; ++step) {
    place(step);
    const auto now = overlapping();
    std::vector<std::string> want;
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const std::string a = boxes[i].o->name(), b = boxes[j].o->name();
        auto both = [&](char e) {
          want.push_back(a + ">" + b + ":" + e);
          want.push_back(b + ">" + a + ":" + e);
        };
        if (now[i][j] && !before[i][j]) both('E');
        if (now[i][j]) both('S');
        if (!now[i][j] && before[i][j]) both('X');
      }
    heard.clear();
    r.frames(1, 0.02);
    EXPECT_EQ(heard, want) << "step " << step;
    EXPECT_GT(want.size(), 100u);
    before = now;
  }
  g_heard = nullptr;
}
