/*
 * Checks how eng::Tweens moves, scales, rotates and shakes objects over time. A test submits
 * requests as lists of keys and values, advances time by hand through run or tweens.update, then
 * reads the object's transform, the number of live requests and the recorded completions.
 * Completions reach the fixture through the callback given to tweens, which records them before
 * handing them to an optional hook. Errors come back through a log sink. Time passes only in
 * updates, so expected positions can be worked out from the steps taken.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

using eng::Ease;
using eng::Object;
using eng::TweenArgs;
using eng::Vec3;

namespace {

// Each test gets a fresh fixture, so requests, calls and errors do not carry over between tests.
// Within a test they do, which is why the table loops clear the lists and stop what is left over.
class TweenTest : public testing::Test {
 protected:
  TweenTest() {
    log.set_stdout(false);
    log.add_sink([this](eng::LogLevel l, const std::string& t) {
      // Other levels are dropped, so an empty list means that no error was logged.
      if (l == eng::LogLevel::Error) errors.push_back(t);
    });
  }

  // Advances in steps of dt (binary fractions, so the sums are exact).
  void run(float seconds, float dt = 0.125f) {
    // Steps are whole, so a length that is no multiple of dt runs over: run(0.2f) makes two steps
    // and advances 0.25 s. With the default dt, run(0.5f) makes four updates.
    for (float t = 0; t < seconds; t += dt) tweens.update(dt);
  }
  // Names may repeat, as several loops make a "box" each time round; tests therefore hold on to
  // the returned reference instead of looking the object up.
  Object& make(const char* name, Vec3 pos = {}) {
    Object& o = world.create(name);
    o.set_position(pos);
    return o;
  }
  // Both texts must stand in the same line; two errors with one text each do not count.
  bool logged_error_with(const std::string& a, const std::string& b) const {
    for (auto& e : errors)
      if (e.find(a) != std::string::npos && e.find(b) != std::string::npos) return true;
    return false;
  }

  eng::World world;
  eng::Log log;
  std::vector<std::string> calls;  // "target.method"
  std::vector<std::string> errors;
  // Optional hook that runs inside tweens.update, letting a test look at or change the world in
  // the middle of a completion.
  std::function<void(const std::string&)> on_call;
  // Declared last because it is built from world and log and its callback uses the members above;
  // members are built in the order of declaration and destroyed in reverse.
  eng::Tweens tweens{world, log, [this](eng::ObjectId target, const std::string& method) {
                       calls.push_back(world.get(target)->name() + "." + method);
                       if (on_call) on_call(method);
                     }};
};

// Neither time nor ease is given. At 0.875 s the request must still be live and silent; the last
// 0.125 s ends it exactly on 10, calls the method once and removes it.
TEST_F(TweenTest, DefaultsAreOneSecondOfEaseOutExpo) {
  Object& o = make("box");
  tweens.move_to(o, {{"x", 10}, {"oncomplete", "done"}, {"oncompletetarget", &o}});
  run(0.5f);
  EXPECT_FLOAT_EQ(o.position().x, eng::ease(Ease::OutExpo, 0, 10, 0.5f));
  run(0.375f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(tweens.count(), 1u);
  run(0.125f);
  EXPECT_EQ(o.position().x, 10.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"box.done"});
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, AxesNotGivenKeepTheirCurrentValue) {
  Object& o = make("box", {1, 2, 3});
  tweens.move_to(o, {{"y", 5}, {"easetype", "linear"}});
  run(0.5f);
  EXPECT_EQ(o.position().x, 1.0f);
  EXPECT_FLOAT_EQ(o.position().y, 3.5f);
  // Only the y axis is written, so these outside changes to x and z must survive to the end.
  o.set_position({-4, o.position().y, 9});  // someone else moves the other axes meanwhile
  run(0.5f);
  EXPECT_EQ(o.position(), (Vec3{-4, 5, 9}));
}

// The parent's offset and scale tell world from local values: x 3 taken as a local position would
// land at 10 + 2 * 3 = 16 in the world.
TEST_F(TweenTest, EachKindDrivesItsOwnTransform) {
  Object& parent = make("parent", {10, 0, 0});
  parent.set_local_scale({2, 2, 2});
  Object& o = world.create("child", &parent);
  tweens.move_to(o, {{"x", 3}, {"time", 0.5}});
  tweens.scale_to(o, {{"x", 4}, {"y", 0.5}, {"time", 0.5}});
  tweens.rotate_to(o, {{"z", 45}, {"time", 0.5}});
  run(0.5f);
  EXPECT_FLOAT_EQ(o.position().x, 3);              // world position
  EXPECT_EQ(o.local_scale(), (Vec3{4, 0.5f, 1}));  // local scale
  EXPECT_FLOAT_EQ(o.euler().z, 45);
}

// The duration becomes distance divided by speed, whatever time says and whichever key comes
// first. Each case must still be live one step before that moment and gone at it.
TEST_F(TweenTest, SpeedWinsOverTime) {
  struct Case {
    const char* what;
    std::function<void(Object&)> submit;
    float seconds;  // distance / speed
  };
  const std::vector<Case> cases = {
      {"move 5 units at 10/s",
       [&](Object& o) {
         // The distance is the length over both axes, the root of 3 * 3 + 4 * 4, so 5 units at 10
         // a second take 0.5 s.
         tweens.move_to(o, {{"x", 3}, {"y", 4}, {"time", 100}, {"speed", 10}});
       },
       0.5f},
      {"move before time",
       [&](Object& o) {
         tweens.move_to(o, {{"speed", 10}, {"time", 100}, {"x", 3}, {"y", 4}});
       },
       0.5f},
      {"scale 1 -> 3 at 1/s",
       [&](Object& o) {
         tweens.scale_to(o, {{"x", 3}, {"speed", 1}});
       },
       2.0f},
      {"rotate 90 degrees at 45/s",
       [&](Object& o) {
         tweens.rotate_to(o, {{"z", 90}, {"speed", 45}});
       },
       2.0f},
      {"rotate the near way: 270 is 90 off",
       [&](Object& o) {
         // The distance is that of the turn really made: 90 degrees the other way at 45 a second
         // is 2 s, where the long way round would need 6.
         tweens.rotate_to(o, {{"z", 270}, {"speed", 45}});
       },
       2.0f},
  };
  for (const Case& c : cases) {
    Object& o = make(c.what);
    c.submit(o);
    run(c.seconds - 0.125f);
    EXPECT_EQ(tweens.count(), 1u) << c.what;
    run(0.125f);
    EXPECT_EQ(tweens.count(), 0u) << c.what;
    // Has work to do only when the check above failed; it keeps a leftover from spoiling the
    // counts of the next cases.
    tweens.stop(o.id());
  }
}

// With no distance to cover, a speed also gives a duration of 0. Progress as elapsed over duration
// would then be 0 / 0, hence the check that the position is finite.
TEST_F(TweenTest, ZeroDurationCompletesAtOnce) {
  struct Case {
    const char* what;
    TweenArgs args;
    float x;
  };
  const std::vector<Case> cases = {
      {"time 0", {{"x", 7}, {"time", 0}}, 7},
      {"already there, by speed", {{"x", 0}, {"speed", 2}}, 0},
      {"negative time", {{"x", 7}, {"time", -1}}, 7},
  };
  for (const Case& c : cases) {
    calls.clear();
    Object& o = make(c.what);
    // The table cannot name the completion's target, since the object is made inside the loop, so
    // the two keys are added to a copy.
    TweenArgs args = c.args;
    args.push_back({"oncomplete", "arrived"});
    args.push_back({"oncompletetarget", &o});
    tweens.move_to(o, args);
    tweens.update(0);  // even a frame of no time
    EXPECT_EQ(tweens.count(), 0u) << c.what;
    EXPECT_TRUE(std::isfinite(o.position().x)) << c.what;
    EXPECT_EQ(o.position().x, c.x) << c.what;
    EXPECT_EQ(calls, std::vector<std::string>{std::string(c.what) + ".arrived"}) << c.what;
  }
}

// Each step covers a quarter of 8, that is 2. A pingPong shows its end value before turning, while
// a loop has already wrapped at the fourth step and shows 0, not 8. Neither ever completes.
TEST_F(TweenTest, LoopTypesOverSeveralCycles) {
  struct Case {
    const char* loop;
    std::vector<float> xs;  // after each step of 0.25 s, linear 0 -> 8 in 1 s
  };
  const Case cases[] = {
      {"pingPong", {2, 4, 6, 8, 6, 4, 2, 0, 2, 4, 6, 8, 6, 4, 2, 0}},
      {"loop", {2, 4, 6, 0, 2, 4, 6, 0, 2, 4, 6, 0}},
  };
  for (const Case& c : cases) {
    calls.clear();
    Object& o = make(c.loop);
    tweens.move_to(
        o, {{"x", 8}, {"easetype", "linear"}, {"looptype", c.loop}, {"oncomplete", "never"}, {"oncompletetarget", &o}});
    for (size_t i = 0; i < c.xs.size(); ++i) {
      tweens.update(0.25f);
      EXPECT_FLOAT_EQ(o.position().x, c.xs[i]) << c.loop << " step " << i;
    }
    EXPECT_EQ(tweens.count(), 1u) << c.loop;
    EXPECT_TRUE(calls.empty()) << c.loop;
    tweens.stop(o.id());
  }
}

// A cycle of no length could repeat without end inside one update, so it gets one cycle a frame:
// the pingPong changes ends each frame and the loop stays on its end value.
TEST_F(TweenTest, ZeroLengthCyclesAdvanceOncePerFrame) {
  Object& ping = make("ping");
  Object& loop = make("loop");
  tweens.move_to(ping, {{"x", 5}, {"time", 0}, {"looptype", "pingpong"}});
  tweens.move_to(loop, {{"x", 5}, {"time", 0}, {"looptype", "loop"}});
  for (int frame = 0; frame < 6; ++frame) {
    tweens.update(1.0f / 60);
    EXPECT_EQ(ping.position().x, frame % 2 == 0 ? 5.0f : 0.0f) << frame;
    EXPECT_EQ(loop.position().x, 5.0f) << frame;
  }
  EXPECT_EQ(tweens.count(), 2u);
}

TEST_F(TweenTest, AHugeFrameAdvancesALoopByOneCycleAtMost) {
  Object& o = make("box");
  tweens.move_to(o, {{"x", 8}, {"time", 0.001}, {"easetype", "linear"}, {"looptype", "pingPong"}});
  // A thousand seconds hold a million cycles of 0.001 s, yet only one is taken and the surplus
  // time is dropped. Otherwise a long stall would leave the object at an arbitrary point.
  tweens.update(1000);
  EXPECT_EQ(o.position().x, 8.0f);  // just turned, heading back
  tweens.update(1000);
  EXPECT_EQ(o.position().x, 0.0f);
}

// A difference above 180 loses one turn and one below -180 gains one, once only. From 10 to 200 is
// 190, which becomes -170 and ends at -160; from 0 to -1080 becomes -720, still two turns. Exactly
// 180 either way is kept.
TEST_F(TweenTest, RotateAboutZTurnsTheNearWayByOneTurnAtMost) {
  struct Case {
    float start, target, end;
  };
  const Case cases[] = {
      {0, 270, -90},   {0, -1080, -720}, {0, 180, 180},   {0, -180, -180}, {0, 90, 90},
      {10, 200, -160}, {350, 10, 370},   {90, -100, 260}, {0, 540, 180},   {720, 0, 360},
  };
  for (const Case& c : cases) {
    Object& o = make("wheel");
    o.set_euler({0, 0, c.start});
    tweens.rotate_to(o, {{"z", c.target}, {"easetype", "linear"}, {"time", 1}});
    run(0.5f);
    // Angles are not wrapped: going from 350 to 370 the middle reads 360, and the end stays 370.
    EXPECT_FLOAT_EQ(o.euler().z, (c.start + c.end) / 2) << c.start << " -> " << c.target;
    run(0.5f);
    EXPECT_FLOAT_EQ(o.euler().z, c.end) << c.start << " -> " << c.target;
  }
}

// The near-way rule belongs to z alone: 270 is reached as 270, not -90, and -400 keeps its extra
// turn.
TEST_F(TweenTest, RotateAboutXAndYGoesStraight) {
  Object& o = make("wheel");
  tweens.rotate_to(o, {{"x", 270}, {"y", -400}, {"time", 1}});
  run(1);
  EXPECT_FLOAT_EQ(o.euler().x, 270);
  EXPECT_FLOAT_EQ(o.euler().y, -400);
}

TEST_F(TweenTest, ADifferingRequestOfTheSameKindEndsTheOlder) {
  Object& o = make("box");
  tweens.move_to(o, {{"x", 10}, {"easetype", "linear"}, {"oncomplete", "first"}, {"oncompletetarget", &o}});
  run(0.5f);
  tweens.move_to(o, {{"x", 20}, {"easetype", "linear"}, {"oncomplete", "second"}, {"oncompletetarget", &o}});
  // The old request moves from 5 to 6.25 in this update, then the new one covers an eighth of the
  // remaining 13.75, giving 7.96875. The old completion is never called.
  tweens.update(0.125f);
  EXPECT_EQ(tweens.count(), 1u);
  // The old one took its step of this frame first; the new one starts where that left it.
  EXPECT_FLOAT_EQ(o.position().x, 6.25f + 13.75f * 0.125f);
  run(1);
  EXPECT_EQ(o.position().x, 20.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"box.second"});
}

// Requests are compared by the keys and values as given, not by their effect. A default spelled
// out, or a delay of 0, is therefore enough to make a request a different one.
TEST_F(TweenTest, DifferencesThatCount) {
  // Each second request differs from {x 10, time 1, linear} in one way and replaces it.
  const std::vector<TweenArgs> others = {
      {{"x", 11}, {"time", 1}, {"easetype", "linear"}},
      {{"x", 10}, {"time", 2}, {"easetype", "linear"}},
      {{"x", 10}, {"time", 1}, {"easetype", "easeInQuad"}},
      {{"x", 10}, {"time", 1}},  // fewer keys, even though the ease is the default
      {{"x", 10}, {"time", 1}, {"easetype", "linear"}, {"delay", 0}},
      {{"x", 10}, {"time", 1}, {"easetype", "linear"}, {"oncomplete", "done"}},
  };
  for (size_t i = 0; i < others.size(); ++i) {
    Object& o = make("box");
    tweens.move_to(o, {{"x", 10}, {"time", 1}, {"easetype", "linear"}});
    run(0.5f);
    tweens.move_to(o, others[i]);
    tweens.update(0.125f);
    EXPECT_EQ(tweens.count(), 1u) << i;
    // The old request would stand at 6.25 by now, five eighths of the way; a replacement starting
    // from there is elsewhere.
    EXPECT_NE(o.position().x, 10 * 0.625f) << i << ": the old one went on";
    tweens.stop(o.id());
  }
}

TEST_F(TweenTest, AnEqualRequestIsDroppedAndTheOlderGoesOn) {
  Object& o = make("box");
  Object& other = make("other");
  // Equal after case-normalising keys, with numbers of other types and the same completion.
  tweens.move_to(
      o, {{"x", 10}, {"time", 1}, {"easetype", "linear"}, {"oncomplete", "done"}, {"oncompletetarget", &other}});
  run(0.5f);
  tweens.move_to(
      o, {{"X", 10.0}, {"Time", 1.0f}, {"EASETYPE", "linear"}, {"onComplete", "done"}, {"oncompleteTarget", &other}});
  // Reaching 6.25 shows the first request kept its own clock; a restart from 5 or from 6.25 would
  // give another value. Only one completion may follow.
  tweens.update(0.125f);
  EXPECT_EQ(tweens.count(), 1u);
  EXPECT_FLOAT_EQ(o.position().x, 6.25f);
  run(0.375f);
  EXPECT_EQ(o.position().x, 10.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"other.done"});
  EXPECT_EQ(tweens.count(), 0u);
}

// The equal request is dropped even though its twin is paused, so asking again does not wake it.
// After resume the remaining half second runs as usual.
TEST_F(TweenTest, APausedRequestStaysFrozenWhenAnEqualOneArrives) {
  Object& o = make("box");
  const TweenArgs args = {{"x", 10}, {"easetype", "linear"}, {"oncomplete", "done"}, {"oncompletetarget", &o}};
  tweens.move_to(o, args);
  run(0.5f);
  tweens.pause(o);
  tweens.move_to(o, args);
  run(2);
  EXPECT_EQ(o.position().x, 5.0f);
  EXPECT_EQ(tweens.count(), 1u);
  EXPECT_TRUE(calls.empty());
  tweens.resume(o);
  run(0.5f);
  EXPECT_EQ(o.position().x, 10.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"box.done"});
}

// Pausing does not shield a request from being replaced. Resuming afterwards finds nothing to
// bring back, so x stays at -10 and "first" is never called.
TEST_F(TweenTest, APausedRequestIsEndedByADifferingOne) {
  Object& o = make("box");
  tweens.move_to(o, {{"x", 10}, {"easetype", "linear"}, {"oncomplete", "first"}, {"oncompletetarget", &o}});
  run(0.5f);
  tweens.pause(o);
  tweens.move_to(o, {{"x", -10}, {"easetype", "linear"}, {"time", 0.5}});
  run(0.5f);
  EXPECT_EQ(o.position().x, -10.0f);
  tweens.resume(o);
  run(2);
  EXPECT_EQ(o.position().x, -10.0f);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(tweens.count(), 0u);
}

// Replacement goes by object and kind together: three kinds run side by side on one object, and a
// move of another object is left alone.
TEST_F(TweenTest, OtherKindsAndOtherObjectsDoNotInterfere) {
  Object& a = make("a");
  Object& b = make("b");
  tweens.move_to(a, {{"x", 4}, {"time", 0.5}});
  tweens.scale_to(a, {{"x", 4}, {"time", 0.5}});
  tweens.rotate_to(a, {{"z", 4}, {"time", 0.5}});
  tweens.move_to(b, {{"x", 4}, {"time", 0.5}});
  run(0.5f);
  EXPECT_EQ(a.position().x, 4.0f);
  EXPECT_EQ(a.local_scale().x, 4.0f);
  EXPECT_EQ(a.euler().z, 4.0f);
  EXPECT_EQ(b.position().x, 4.0f);
}

// A quarter second of the delay is used before the pause and the 3 s of pause use none. After
// resume the other quarter ends the delay, and the move runs from 2 to 10, passing 6 half way.
TEST_F(TweenTest, PauseFreezesARequestInItsDelay) {
  Object& o = make("box");
  tweens.move_to(o, {{"x", 10}, {"delay", 0.5}, {"easetype", "linear"}});
  run(0.25f);
  tweens.pause(o);
  run(3);
  o.set_position({2, 0, 0});  // the start is read only when the delay is over
  tweens.resume(o);
  run(0.25f);
  EXPECT_EQ(o.position().x, 2.0f);
  run(0.5f);
  EXPECT_FLOAT_EQ(o.position().x, 6.0f);
  run(0.5f);
  EXPECT_EQ(o.position().x, 10.0f);
}

TEST_F(TweenTest, DelayCountsBeforeTheTime) {
  Object& o = make("box");
  tweens.move_to(o, {{"x", 8}, {"delay", 0.5}, {"time", 1}, {"easetype", "linear"}});
  run(0.5f);
  EXPECT_EQ(o.position().x, 0.0f);
  EXPECT_EQ(tweens.count(), 1u);
  tweens.stop(o.id());
  // The part of a frame after the delay ran out counts as time.
  tweens.move_to(o, {{"x", 8}, {"delay", 0.5}, {"time", 1}, {"easetype", "linear"}});
  // Of these 0.75 s the delay takes 0.5, and the remaining 0.25 moves x a quarter of the way to 8.
  tweens.update(0.75f);
  EXPECT_FLOAT_EQ(o.position().x, 2.0f);
  tweens.update(0.75f);
  EXPECT_EQ(o.position().x, 8.0f);
}

// A pause marks the requests present at that moment, not the object, so the move submitted after
// it runs while the scaling waits.
TEST_F(TweenTest, PauseAffectsOnlyRequestsThatExistThen) {
  Object& o = make("box");
  tweens.scale_to(o, {{"x", 3}, {"time", 0.5}});
  tweens.pause(o);
  tweens.move_to(o, {{"x", 3}, {"time", 0.5}});
  run(1);
  EXPECT_EQ(o.position().x, 3.0f);
  EXPECT_EQ(o.local_scale().x, 1.0f);
  tweens.resume(o);
  run(0.5f);
  EXPECT_EQ(o.local_scale().x, 3.0f);
}

// The order is that of submission, not of creating the objects or of the targets called. The hook
// reads c, submitted last, to show that all positions are final before the first call.
TEST_F(TweenTest, CompletionsComeInSubmissionOrderAfterEveryRequestAdvanced) {
  Object& a = make("a");
  Object& b = make("b");
  Object& c = make("c");
  std::vector<float> seen_at_call;
  on_call = [&](const std::string&) { seen_at_call.push_back(c.position().x); };
  tweens.move_to(b, {{"x", 1}, {"time", 0.5}, {"oncomplete", "b1"}, {"oncompletetarget", &b}});
  tweens.move_to(a, {{"x", 1}, {"time", 0.5}, {"oncomplete", "a1"}, {"oncompletetarget", &b}});
  tweens.move_to(c, {{"x", 1}, {"time", 0.5}, {"oncomplete", "c1"}, {"oncompletetarget", &a}});
  run(0.5f);
  EXPECT_EQ(calls, (std::vector<std::string>{"b.b1", "b.a1", "a.c1"}));
  EXPECT_EQ(seen_at_call, (std::vector<float>{1, 1, 1}));  // c had landed before the first call
}

// Without a target the method is not sent to the moved object instead, and an empty name counts as
// none. The requests still finish and are removed.
TEST_F(TweenTest, NoCompletionWithoutATargetOrAName) {
  Object& o = make("box");
  tweens.move_to(o, {{"x", 1}, {"time", 0}, {"oncomplete", "lost"}});
  tweens.move_to(make("other"), {{"x", 1}, {"time", 0}, {"oncomplete", ""}, {"oncompletetarget", &o}});
  tweens.update(0.1f);
  EXPECT_EQ(tweens.count(), 0u);
  EXPECT_TRUE(calls.empty());
}

// The hook changes the list of requests and the world while an update is still handling
// completions, which must not disturb that update.
TEST_F(TweenTest, ACompletionMaySubmitAndDestroy) {
  Object& a = make("a");
  Object& b = make("b");
  on_call = [&](const std::string& method) {
    if (method != "first") return;
    tweens.move_to(
        a, {{"x", -4}, {"time", 0.5}, {"easetype", "linear"}, {"oncomplete", "second"}, {"oncompletetarget", &a}});
    world.destroy(b);
  };
  tweens.move_to(a, {{"x", 4}, {"time", 0.5}, {"oncomplete", "first"}, {"oncompletetarget", &a}});
  tweens.move_to(b, {{"x", 4}, {"time", 5}, {"oncomplete", "b"}, {"oncompletetarget", &b}});
  run(0.5f);
  // Both a's new request and b's are still listed here; the one of the destroyed object is dropped
  // in the next update.
  EXPECT_EQ(tweens.count(), 2u);
  EXPECT_EQ(a.position().x, 4.0f);  // the new request starts advancing next update
  tweens.update(0.25f);
  EXPECT_EQ(tweens.count(), 1u);  // b's ended silently
  EXPECT_FLOAT_EQ(a.position().x, 0.0f);
  tweens.update(0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.first", "a.second"}));
}

TEST_F(TweenTest, ObjectsGoneOrDestroyedEndSilently) {
  Object& pending = make("pending");
  Object& freed = make("freed");
  // Taken while the object exists, because the reference is dead after flush_destroyed.
  const eng::ObjectId freed_id = freed.id();
  for (Object* o : {&pending, &freed})
    tweens.move_to(*o, {{"x", 4}, {"time", 0.5}, {"oncomplete", "done"}, {"oncompletetarget", o}});
  run(0.25f);
  world.destroy(freed);
  world.flush_destroyed();
  // A new object may take the freed place. The request must not pass to it, so the old id has to
  // stop resolving.
  world.create("reuses the slot");
  world.destroy(pending);  // still there until the end of the frame
  run(1);
  EXPECT_EQ(tweens.count(), 0u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(world.get(freed_id), nullptr);
}

// Deactivating the parent is enough to halt the child's request. Its clock stands still too: a
// quarter is done before, nothing in the 2 s between, and the last 0.75 s finish it.
TEST_F(TweenTest, InactiveObjectsDoNotAdvance) {
  Object& parent = make("parent");
  Object& o = world.create("child", &parent);
  tweens.move_to(o, {{"x", 8}, {"easetype", "linear"}});
  run(0.25f);
  parent.set_active(false);
  run(2);
  EXPECT_FLOAT_EQ(o.position().x, 2);
  parent.set_active(true);
  run(0.75f);
  EXPECT_EQ(o.position().x, 8.0f);
}

// The scaling is still in its delay when stop comes and must end as well. The two requests left
// belong to the other object and complete at 1 s and 2 s.
TEST_F(TweenTest, StopEndsEveryRequestOfTheObjectSilently) {
  Object& o = make("box");
  Object& other = make("other");
  for (Object* x : {&o, &other}) {
    tweens.move_to(*x, {{"x", 4}, {"oncomplete", "done"}, {"oncompletetarget", x}});
    tweens.scale_to(*x, {{"x", 4}, {"delay", 1}, {"oncomplete", "done"}, {"oncompletetarget", x}});
  }
  run(0.25f);
  tweens.stop(o.id());
  EXPECT_EQ(tweens.count(), 2u);
  const Vec3 at = o.position();
  run(3);
  EXPECT_EQ(o.position(), at);
  EXPECT_EQ(calls, (std::vector<std::string>{"other.done", "other.done"}));
}

// The target is a world position, so the child must reach it although its parent shifts by (1, -2)
// before each step and would otherwise carry it along.
TEST_F(TweenTest, AChildOfAMovingParentReachesItsWorldTarget) {
  Object& parent = make("parent", {0, 0, 0});
  Object& o = world.create("child", &parent);
  o.set_local_position({1, 0, 0});
  tweens.move_to(o, {{"position", Vec3{5, 5, 0}}, {"time", 1}});
  for (int i = 0; i < 8; ++i) {
    parent.set_position(parent.position() + Vec3{1, -2, 0});
    tweens.update(0.125f);
  }
  EXPECT_FLOAT_EQ(o.position().x, 5);
  EXPECT_FLOAT_EQ(o.position().y, 5);
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, KeysAreReadCaseInsensitively) {
  Object& o = make("box");
  Object& t = make("target");
  tweens.move_to(o, {{"X", 8},
                     {"TIME", 2},
                     {"Delay", 0.5},
                     {"EaseType", "LINEAR"},
                     {"LoopType", "PINGPONG"},
                     {"OnComplete", "x"},
                     {"OnCompleteTarget", &t}});
  // Half a second of delay and one of the two seconds of travel give 4. By 3 s the move has turned
  // at 8 and come back for half a second, to 6.
  run(1.5f);
  EXPECT_FLOAT_EQ(o.position().x, 4);
  run(1.5f);
  EXPECT_FLOAT_EQ(o.position().x, 6);  // on its way back
  EXPECT_TRUE(errors.empty());
}

// After 2 s the delay of 1 s is over and half of the time has passed, so a number type that was
// not read would show up as a different position.
TEST_F(TweenTest, NumbersMayBeIntDoubleOrFloat) {
  const std::vector<TweenArgs> forms = {
      {{"x", 3}, {"y", -2}, {"time", 2}, {"delay", 1}},
      {{"x", 3.0}, {"y", -2.0}, {"time", 2.0}, {"delay", 1.0}},
      {{"x", 3.0f}, {"y", -2.0f}, {"time", 2.0f}, {"delay", 1.0f}},
  };
  for (size_t i = 0; i < forms.size(); ++i) {
    Object& o = make("box");
    tweens.move_to(o, forms[i]);
    run(2);
    EXPECT_FLOAT_EQ(o.position().x, eng::ease(Ease::OutExpo, 0, 3, 0.5f)) << i;
    EXPECT_FLOAT_EQ(o.position().y, eng::ease(Ease::OutExpo, 0, -2, 0.5f)) << i;
    run(1);
    EXPECT_EQ(o.position(), (Vec3{3, -2, 0})) << i;
  }
  EXPECT_TRUE(errors.empty());
}

// A bad entry costs only itself: the rest of the request still runs with the default in its place.
// Each case must thus behave like a plain 1 s move to 8.
TEST_F(TweenTest, BadArgumentsAreLoggedAndIgnored) {
  struct Case {
    const char* what;
    TweenArgs args;
    std::string key;  // the error line names it
    float x_at_half;  // after 0.5 s of a 1 s move to 8
  };
  const float expo = eng::ease(Ease::OutExpo, 0, 8, 0.5f);
  const std::vector<Case> cases = {
      {"unknown key", {{"x", 8}, {"colour", 3}}, "colour", expo},
      {"number as text", {{"x", 8}, {"time", "2"}}, "time", expo},
      {"text as number", {{"x", 8}, {"easetype", 4}}, "easetype", expo},
      {"vector for an axis", {{"x", 8}, {"y", Vec3{1, 1, 1}}}, "y", expo},
      {"number for the target", {{"x", 8}, {"oncompletetarget", 3}}, "oncompletetarget", expo},
      {"unknown ease", {{"x", 8}, {"easetype", "easeOutWobble"}}, "easeOutWobble", expo},
      {"unknown loop", {{"x", 8}, {"looptype", "forever"}}, "forever", expo},
      {"speed of 0", {{"x", 8}, {"speed", 0}}, "speed", expo},
  };
  for (const Case& c : cases) {
    errors.clear();
    Object& o = make(c.what);
    tweens.move_to(o, c.args);
    run(0.5f);
    EXPECT_FLOAT_EQ(o.position().x, c.x_at_half) << c.what;
    EXPECT_EQ(o.position().y, 0.0f) << c.what;
    // The label is also the object's name, so the error line has to name both the object and the
    // offending key or value.
    EXPECT_TRUE(logged_error_with(c.key, c.what)) << c.what << ": " << (errors.empty() ? "no error" : errors[0]);
    run(0.5f);
    EXPECT_EQ(tweens.count(), 0u) << c.what << ": a loop type was taken from a bad value";
  }
}

// With punch the target sets how far the swing goes, not where it ends: x passes 2.5 early on and
// finishes on its start of 1, still with a completion.
TEST_F(TweenTest, PunchSwingsOutAndEndsWhereItStarted) {
  Object& o = make("toy", {1, 0, 0});
  tweens.move_to(o, {{"x", 3}, {"easetype", "punch"}, {"oncomplete", "done"}, {"oncompletetarget", &o}});
  tweens.update(0.125f);
  EXPECT_GT(o.position().x, 2.5f);
  run(0.875f);
  EXPECT_EQ(o.position().x, 1.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"toy.done"});
}

TEST_F(TweenTest, ShakeFadesAndReturnsToTheStartAngle) {
  Object& o = make("cup");
  o.set_euler({0, 0, 30});
  tweens.shake_rotation(o, {{"z", 10}, {"time", 1}, {"oncomplete", "still"}, {"oncompletetarget", &o}});
  int moved = 0;
  for (int i = 1; i <= 15; ++i) {
    tweens.update(1.0f / 16);
    const float off = std::abs(o.euler().z - 30);
    // The allowed swing shrinks in a straight line: 10 degrees at first, 5 after step 8, none at
    // step 16. The small addition covers float rounding.
    EXPECT_LE(off, 10 * (1 - i / 16.0f) + 1e-4f) << i;
    EXPECT_EQ(o.euler().x, 0.0f);
    moved += off > 0.01f;
  }
  // The bound above would also hold for an object that never moved, so enough steps must show a
  // visible offset.
  EXPECT_GE(moved, 10);
  EXPECT_TRUE(calls.empty());
  // The sixteenth step completes the second; only then is the start angle restored exactly and the
  // completion sent.
  tweens.update(1.0f / 16);
  EXPECT_EQ(o.euler(), (Vec3{0, 0, 30}));
  EXPECT_EQ(calls, std::vector<std::string>{"cup.still"});
}

TEST_F(TweenTest, ShakeByAmountOnEveryAxis) {
  Object& o = make("cup");
  tweens.shake_rotation(o, {{"amount", Vec3{5, 5, 5}}, {"time", 0.5}});
  tweens.update(0.125f);
  const Vec3 e = o.euler();
  // A single amount drives all three axes, so each must have left 0 after the first step.
  EXPECT_TRUE(e.x != 0 && e.y != 0 && e.z != 0);
  run(0.5f);
  EXPECT_EQ(o.euler(), (Vec3{}));
}

TEST_F(TweenTest, ShakeIsDeterministic) {
  // Builds its own world, log and tweens on each call, so two calls share nothing but the code.
  // The argument is the number of requests submitted before the shake that is measured.
  auto angles = [](int skip) {
    eng::World w;
    eng::Log l;
    l.set_stdout(false);
    eng::Tweens t(w, l, {});
    Object& o = w.create("cup");
    for (int i = 0; i < skip; ++i) t.shake_rotation(o, {{"z", 1}, {"time", 0}});
    // An update of no time finishes the zero-length shakes, leaving the object at rest before the
    // measured one.
    t.update(0);
    t.shake_rotation(o, {{"z", 10}});
    std::vector<float> out;
    for (int i = 0; i < 8; ++i) {
      t.update(0.1f);
      out.push_back(o.euler().z);
    }
    return out;
  };
  EXPECT_EQ(angles(0), angles(0));
  EXPECT_EQ(angles(3), angles(3));
  EXPECT_NE(angles(0), angles(3));  // each request has its own stream
}

}  // namespace

// A tool brought in stops where a finger takes it, and the step that waits for its arrival
// runs then; the plain move beside it goes on. Untaken, a bring-in is an ordinary move.
TEST_F(TweenTest, BringInEndsWhereTheToolIsTakenAndCompletesThen) {
  Object& tool = make("tool");
  Object& card = make("card");
  const Object* held = nullptr;
  // Tweens asks this about an object during updates. Changing held later is therefore enough to
  // take or release the tool.
  tweens.set_taken([&held](const Object& o) { return &o == held; });
  tweens.bring_in(tool, {{"x", 8}, {"easetype", "linear"}, {"oncomplete", "arrived"}, {"oncompletetarget", &tool}});
  tweens.move_to(card, {{"x", 8}, {"easetype", "linear"}, {"oncomplete", "arrived"}, {"oncompletetarget", &card}});
  run(0.5f);
  held = &tool;
  // Both objects stood at 4. The taken tool must keep the finger's 3, neither going on towards 8
  // nor jumping to it, and its completion comes in the next update.
  tool.set_position({3, 0, 0});  // the finger's drag moved it
  run(0.125f);
  EXPECT_EQ(tool.position().x, 3.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"tool.arrived"});
  EXPECT_FALSE(tweens.moving(tool.id()));
  EXPECT_TRUE(tweens.moving(card.id()));
  run(0.5f);
  EXPECT_EQ(tool.position().x, 3.0f);
  EXPECT_EQ(card.position().x, 8.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"tool.arrived", "card.arrived"}));

  // With nothing held, the next bring-in runs its full course from 3 to -2 and completes on
  // arrival.
  held = nullptr;
  tweens.bring_in(tool, {{"x", -2}, {"time", 0.5}, {"oncomplete", "back"}, {"oncompletetarget", &tool}});
  run(0.5f);
  EXPECT_EQ(tool.position().x, -2.0f);
  EXPECT_EQ(calls.back(), "tool.back");
}
