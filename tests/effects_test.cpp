// The hint and feedback effects: what a child sees of each (the scale reached at a time, the
// blink's phases, the spin's speed), and the ways the level scripts combine and stop them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "components/ArrowEffect.h"
#include "components/BlinkEffect.h"
#include "components/ButtonEffect.h"
#include "components/DownArrowEffect.h"
#include "components/LeftArrowEffect.h"
#include "components/LoopRotate.h"
#include "components/ReadyEffect.h"
#include "components/RightArrowEffect.h"
#include "components/Rotation.h"
#include "components/ScaleBtnEffect.h"
#include "components/ScrollScript.h"
#include "components/SlideEffect.h"
#include "components/UpArrowEffect.h"
#include "components/bgScrollling.h"
#include "platform/core/ease.h"
#include "test_support.h"

using eng::Object;
using eng::Vec2;
using eng::Vec3;
using testing_support::Rig;

namespace {

// A binary fraction, so sums of frame times are exact.
constexpr double kStep = 1.0 / 64;

Object& sprite_object(Rig& r, const std::string& name, Vec3 at = {}) {
  Object& o = r.engine.create(name);
  o.set_position(at);
  o.sprite = eng::Sprite{};
  return o;
}

// Runs frames of kStep until `seconds` of game time have passed since the effect started
// (it starts in the first frame, and its tween advances in that same frame).
void run_for(Rig& r, double seconds) { r.frames(static_cast<int>(std::lround(seconds / kStep)), kStep); }

// The angle about z, wrapped into [0, 360).
float wrapped(float deg) {
  float a = std::fmod(deg, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

}  // namespace

// --- the pulse ---

struct PulseCase {
  Vec3 start_scale;
  double at;
  Vec3 expected;
};

class ScaleBtnEffectPulse : public testing::TestWithParam<PulseCase> {};

// The pulse runs between the scale at start and x 1.1, y 1.02 (z untouched), half a second
// each way, whatever the start scale.
TEST_P(ScaleBtnEffectPulse, ReachesTheAbsoluteTargetAndComesBack) {
  const PulseCase c = GetParam();
  Rig r;
  Object& o = sprite_object(r, "title");
  o.set_local_scale(c.start_scale);
  o.add<ScaleBtnEffect>();
  run_for(r, c.at);
  EXPECT_NEAR(o.local_scale().x, c.expected.x, 1e-4);
  EXPECT_NEAR(o.local_scale().y, c.expected.y, 1e-4);
  EXPECT_EQ(o.local_scale().z, c.expected.z);
}

INSTANTIATE_TEST_SUITE_P(Table, ScaleBtnEffectPulse,
                         testing::Values(PulseCase{{1, 1, 1}, 0.5, {1.1f, 1.02f, 1}},
                                         PulseCase{{1, 1, 1}, 1.0, {1, 1, 1}},
                                         PulseCase{{1, 1, 1}, 1.5, {1.1f, 1.02f, 1}},
                                         PulseCase{{0.5f, 0.6f, 2}, 0.5, {1.1f, 1.02f, 2}},
                                         PulseCase{{0.5f, 0.6f, 2}, 1.0, {0.5f, 0.6f, 2}},
                                         PulseCase{{1.3f, 1.3f, 1}, 0.5, {1.1f, 1.02f, 1}}));

TEST(ScaleBtnEffect, ASecondCopyGivesOnePulseNotTwo) {
  Rig r;
  Object& once = sprite_object(r, "once");
  Object& twice = sprite_object(r, "twice");
  once.add<ScaleBtnEffect>();
  twice.add<ScaleBtnEffect>();
  run_for(r, 0.25);
  twice.add<ScaleBtnEffect>();  // a script attaches it again in the middle of the pulse
  for (int i = 0; i < 64; ++i) {
    r.frames(1, kStep);
    ASSERT_EQ(twice.local_scale(), once.local_scale()) << "frame " << i;
  }
  EXPECT_EQ(r.engine.tweens().count(), 2u);
}

TEST(ScaleBtnEffect, PausedPulseStaysFrozenEvenWhenAttachedAgain) {
  Rig r;
  Object& o = sprite_object(r, "Play");
  auto* pulse = o.add<ScaleBtnEffect>();
  run_for(r, 0.125);
  // How the level scripts stop a hint: disable the effect, pause the object's tweens.
  pulse->set_enabled(false);
  r.engine.tweens().pause(o);
  const Vec3 frozen = o.local_scale();
  EXPECT_GT(frozen.x, 1.0f);  // an in-between scale, not the scale before the pulse
  EXPECT_NE(frozen.x, 1.1f);
  run_for(r, 1);
  EXPECT_EQ(o.local_scale(), frozen);
  o.add<ScaleBtnEffect>();
  run_for(r, 1);
  EXPECT_EQ(o.local_scale(), frozen);
}

TEST(ScaleBtnEffect, DisablingOrRemovingTheBehaviourDoesNotStopThePulse) {
  Rig r;
  Object& o = sprite_object(r, "a");
  o.add<ScaleBtnEffect>()->set_enabled(false);  // disabled before it started: no pulse at all
  Object& p = sprite_object(r, "b");
  p.add<ScaleBtnEffect>();
  run_for(r, 0.125);
  p.remove<ScaleBtnEffect>();
  run_for(r, 0.375);
  EXPECT_EQ(o.local_scale(), (Vec3{1, 1, 1}));
  EXPECT_NEAR(p.local_scale().x, 1.1f, 1e-4);
}

TEST(ScaleBtnEffect, AMoveOfALevelStepDoesNotDisturbThePulse) {
  Rig r;
  Object& o = sprite_object(r, "t");
  Object& ref = sprite_object(r, "ref");
  o.add<ScaleBtnEffect>();
  ref.add<ScaleBtnEffect>();
  r.engine.tweens().move_to(o, {{"x", 3}, {"time", 0.5}, {"easetype", "linear"}});
  run_for(r, 0.75);
  EXPECT_EQ(o.local_scale(), ref.local_scale());
  EXPECT_NEAR(o.position().x, 3, 1e-5);
}

// --- the arrow's breathing ---

TEST(ArrowEffect, WidthRunsTo098AtATenthOfAUnitASecondAndBack) {
  Rig r;
  Object& o = sprite_object(r, "arrow");
  o.add<ArrowEffect>();
  struct At {
    double t;
    float x;
  };
  // 0.02 scale units at 0.1 a second: 0.2 s each way, linear.
  const std::vector<At> table = {{0.0625, 0.99375f}, {0.125, 0.9875f}, {0.1875, 0.98125f},
                                 {0.25, 0.985f},     {0.375, 0.9975f}, {0.5, 0.99f}};
  double now = 0;
  for (const At& a : table) {
    run_for(r, a.t - now);
    now = a.t;
    EXPECT_NEAR(o.local_scale().x, a.x, 1e-4) << "at " << a.t;
    EXPECT_EQ(o.local_scale().y, 1.0f);
  }
}

TEST(ArrowEffect, EndsAPulseAndStartsFromTheScaleItReached) {
  Rig r;
  Object& o = sprite_object(r, "mirror1");
  o.add<ScaleBtnEffect>();
  run_for(r, 0.25);
  r.engine.tweens().pause(o);
  const float reached = o.local_scale().x;
  o.add<ArrowEffect>();
  r.frames(1, kStep);
  // The new request starts from the scale reached and heads for 0.98 at 0.1 a second.
  EXPECT_NEAR(o.local_scale().x, reached - 0.1f * static_cast<float>(kStep), 1e-4);
  EXPECT_EQ(r.engine.tweens().count(), 1u);
}

// --- turning effects ---

TEST(ButtonEffect, TurnsFiveDegreesAtOnceThenSwingsToMinusFiveAndBack) {
  Rig r;
  Object& o = sprite_object(r, "wobble");
  o.add<ButtonEffect>();
  r.frames(1, kStep);
  // +5 at once, then 45 degrees a second towards -5.
  EXPECT_NEAR(o.euler().z, 5 - 45 * kStep, 1e-3);
  run_for(r, 10.0 / 45 - kStep);
  EXPECT_NEAR(o.euler().z, -5, 0.5);
  run_for(r, 10.0 / 45);
  EXPECT_NEAR(o.euler().z, 5, 0.5);
}

TEST(LoopRotate, SpinsEvenlyClockwiseAcrossTheCycleEnd) {
  Rig r;
  Object& o = sprite_object(r, "fan");
  o.add<LoopRotate>();
  // One cycle is 720 degrees (the far target comes one turn nearer): 16 s at 45 a second.
  // Sample across the end of the first cycle: the angle keeps falling at 45 a second.
  run_for(r, 15.5);
  float before = wrapped(o.euler().z);
  EXPECT_NEAR(before, wrapped(-45.0f * 15.5f), 0.01);
  for (int i = 0; i < 64; ++i) {
    r.frames(1, kStep);
    const float now = wrapped(o.euler().z);
    float step = before - now;
    if (step < 0) step += 360;
    ASSERT_NEAR(step, 45 * kStep, 1e-3) << "frame " << i;
    before = now;
  }
}

TEST(Rotation, TurnsSlowlyForTwelveMinutesThenStays) {
  Rig r;
  Object& o = sprite_object(r, "windmill");
  o.add<Rotation>();
  // +5 at once, then towards -15000 brought one turn nearer (-14640): 14645 degrees at 20 a
  // second, 732.25 s.
  run_for(r, 10);
  EXPECT_NEAR(o.euler().z, 5 - 200, 0.01);
  for (int i = 0; i < 800; ++i) r.frames(1, 1.0);
  EXPECT_NEAR(o.euler().z, -14640, 0.01);
  EXPECT_EQ(r.engine.tweens().count(), 0u);
}

// --- bobbing arrows ---

struct BobCase {
  const char* cls;
  Vec2 offset;
};

class ArrowBob : public testing::TestWithParam<BobCase> {};

// Each bobs 0.2 units one way and back in half a second each way; the target's depth is 0.
TEST_P(ArrowBob, BobsFromWhereItStandsAndComesBack) {
  const BobCase c = GetParam();
  Rig r;
  Object& o = sprite_object(r, "arrow", {1, -2, 3});
  r.engine.attach(o, c.cls);
  run_for(r, 0.5);
  EXPECT_NEAR(o.position().x, 1 + c.offset.x, 1e-5);
  EXPECT_NEAR(o.position().y, -2 + c.offset.y, 1e-5);
  EXPECT_NEAR(o.position().z, 0, 1e-5);
  run_for(r, 0.5);
  EXPECT_NEAR(o.position().x, 1, 1e-5);
  EXPECT_NEAR(o.position().y, -2, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Table, ArrowBob,
                         testing::Values(BobCase{"LeftArrowEffect", {0.2f, 0}}, BobCase{"RightArrowEffect", {-0.2f, 0}},
                                         BobCase{"UpArrowEffect", {0, 0.2f}}, BobCase{"DownArrowEffect", {0, -0.2f}}),
                         [](const auto& p) { return std::string(p.param.cls); });

TEST(ArrowBob, ALevelMoveReplacesTheBob) {
  Rig r;
  Object& o = sprite_object(r, "arrow");
  o.add<UpArrowEffect>();
  run_for(r, 0.25);
  r.engine.tweens().move_to(o, {{"x", 2}, {"y", 1}, {"time", 0.5}, {"easetype", "linear"}});
  run_for(r, 2);
  EXPECT_NEAR(o.position().x, 2, 1e-5);
  EXPECT_NEAR(o.position().y, 1, 1e-5);
  EXPECT_EQ(r.engine.tweens().count(), 0u);
}

// --- blinking ---

// Hidden first, then shown, each for the random time drawn at the start of the phase; the
// colour is plain white, whatever the tint was.
TEST(BlinkEffect, PhasesAlternateAndLastTheTimeDrawnForThem) {
  Rig r;
  Object& o = sprite_object(r, "blink");
  o.sprite->color = {1, 0.2f, 0.2f, 0.7f};
  auto* b = o.add<BlinkEffect>();
  r.frames(1, kStep);
  EXPECT_EQ(o.sprite->color, (eng::Color{1, 1, 1, 0}));
  float alpha = 0, drawn = b->time;
  double since = r.engine.time_precise() - kStep;  // the phase began at the start of the first frame
  int phases = 0;
  for (int i = 0; i < 64 * 30; ++i) {
    r.frames(1, kStep);
    const eng::Color c = o.sprite->color;
    ASSERT_TRUE(c.r == 1 && c.g == 1 && c.b == 1 && (c.a == 0 || c.a == 1));
    if (c.a == alpha) continue;
    const double lasted = r.engine.time_precise() - since;
    // A wait ends in the first frame at or after its end, and never in the frame it began.
    ASSERT_GE(lasted + 1e-9, drawn) << "phase " << phases;
    ASSERT_LE(lasted, std::max<double>(drawn, 0) + 2 * kStep) << "phase " << phases;
    ASSERT_GE(drawn, 0.0f);
    ASSERT_LE(drawn, 1.0f);
    alpha = c.a;
    drawn = b->time;
    since = r.engine.time_precise() - kStep;
    ++phases;
  }
  EXPECT_GT(phases, 40);  // about one change a half second
}

TEST(BlinkEffect, NoSpriteIsReportedAndNothingBreaks) {
  Rig r;
  Object& o = r.engine.create("bare");
  o.add<BlinkEffect>();
  r.frames(10, kStep);
  EXPECT_TRUE(r.logged("error: BlinkEffect on \"bare\": the object has no sprite to blink"));
}

TEST(ReadyEffect, ShowsAndHidesEveryFifthOfASecondAfterAFirstWait) {
  Rig r;
  Object& o = sprite_object(r, "ready");
  o.sprite->color = {1, 1, 1, 0.5f};
  o.add<ReadyEffect>();
  struct At {
    double t;
    float alpha;
  };
  // Sampled mid-phase: the first 0.2 s leaves the colour alone.
  const std::vector<At> table = {{0.1, 0.5f}, {0.3, 1}, {0.5, 0}, {0.7, 1}, {0.9, 0}, {3.1, 1}, {3.3, 0}};
  double now = 0;
  for (const At& a : table) {
    run_for(r, a.t - now);
    now = a.t;
    EXPECT_EQ(o.sprite->color.a, a.alpha) << "at " << a.t;
  }
}

// --- scrolling ---

struct ScrollCase {
  float speed;
  double at;
  float u;
};

class BgScroll : public testing::TestWithParam<ScrollCase> {};

TEST_P(BgScroll, OffsetIsTheFractionOfTimeTimesSpeedAndComesBackOnDisable) {
  const ScrollCase c = GetParam();
  Rig r;
  Object& bg = sprite_object(r, "bg");
  bg.material = "sky";
  Object& other = sprite_object(r, "clouds");  // shares the material, so it scrolls too
  other.material = "sky";
  r.engine.world().material_offsets["sky"] = {0.3f, 0.7f};
  auto* s = bg.add<bgScrollling>();
  s->speed = c.speed;
  for (const char* name : {"collision", "partical1"}) {
    Object& e = r.engine.create(name);
    e.emitter = std::make_unique<eng::ParticleEmitter>();
    e.emitter->loop = true;
  }
  run_for(r, c.at);
  EXPECT_EQ(s->savedOffset, (Vec2{0.3f, 0.7f}));
  const Vec2 off = r.engine.world().material_offsets["sky"];
  EXPECT_NEAR(off.x, c.u, 1e-5);
  EXPECT_EQ(off.y, 0.0f);  // the vertical offset is always 0 while it scrolls
  EXPECT_TRUE(r.logged("X1 :" + eng::str(off.x)));
  for (const char* name : {"collision", "partical1"}) {
    EXPECT_TRUE(r.engine.find(name)->emitter->is_playing()) << name;
    EXPECT_EQ(r.engine.find(name)->emitter->order, 50) << name;
  }
  s->set_enabled(false);
  EXPECT_EQ(r.engine.world().material_offsets["sky"], (Vec2{0.3f, 0.7f}));
}

INSTANTIATE_TEST_SUITE_P(Table, BgScroll,
                         testing::Values(ScrollCase{0, 1, 0}, ScrollCase{0, 5.5, 0}, ScrollCase{0.25f, 1, 0.25f},
                                         ScrollCase{0.25f, 5, 0.25f}, ScrollCase{-0.25f, 1, 0.75f},
                                         ScrollCase{1.5f, 0.5, 0.75f}));

TEST(BgScroll, MissingMaterialAndEmittersAreReportedAndNothingBreaks) {
  Rig r;
  Object& bg = sprite_object(r, "bg");
  auto* s = bg.add<bgScrollling>();
  s->speed = 0.5f;
  run_for(r, 0.5);
  EXPECT_TRUE(r.logged("error: bgScrollling on \"bg\": the object has no material to scroll"));
  EXPECT_TRUE(r.logged("error: bgScrollling on \"bg\": no particle emitter \"collision\" in the scene"));
  EXPECT_TRUE(r.logged("error: bgScrollling on \"bg\": no particle emitter \"partical1\" in the scene"));
  EXPECT_TRUE(r.logged("X1 :0.25"));
  bg.set_active(false);  // on_disable with nothing to put back
  EXPECT_TRUE(r.engine.world().material_offsets.empty());
}

TEST(BgScroll, DisabledBeforeItStartsLeavesTheMaterialAlone) {
  Rig r;
  Object& bg = sprite_object(r, "bg");
  bg.material = "sky";
  r.engine.world().material_offsets["sky"] = {0.4f, 0.1f};
  bg.add<bgScrollling>()->set_enabled(false);
  EXPECT_EQ(r.engine.world().material_offsets["sky"], (Vec2{0.4f, 0.1f}));
}

struct DriftCase {
  int fps;
  float turn;  // degrees about z
  Vec2 speed, direction;
  Vec2 per_second;  // world units a second
};

class ScrollDrift : public testing::TestWithParam<DriftCase> {};

TEST_P(ScrollDrift, SameDistancePerSecondAtAnyFrameRateAlongItsOwnAxes) {
  const DriftCase c = GetParam();
  Rig r;
  Object& o = sprite_object(r, "cloud");
  o.set_local_euler({0, 0, c.turn});
  auto* s = o.add<ScrollScript>();
  s->speed = c.speed;
  s->direction = c.direction;
  r.frames(2 * c.fps, 1.0 / c.fps);
  EXPECT_NEAR(o.position().x, 2 * c.per_second.x, 1e-3);
  EXPECT_NEAR(o.position().y, 2 * c.per_second.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollDrift,
                         testing::Values(DriftCase{30, 0, {3, 0}, {-1, 0}, {-3, 0}},  // the defaults
                                         DriftCase{144, 0, {3, 0}, {-1, 0}, {-3, 0}},
                                         DriftCase{60, 0, {2, 1}, {0.5f, -2}, {1, -2}},
                                         DriftCase{60, 90, {3, 0}, {-1, 0}, {0, -3}}));

TEST(ScrollScript, DefaultsDriftLeftAtThreeUnitsASecond) {
  ScrollScript s;
  EXPECT_EQ(s.speed, (Vec2{3, 0}));
  EXPECT_EQ(s.direction, (Vec2{-1, 0}));
}

// --- the slide routine ---

TEST(SlideEffect, TurnsAfterHalfASecondReportsDoneAndRemovesItself) {
  Rig r;
  Object& o = sprite_object(r, "door");
  auto* s = o.add<SlideEffect>();
  EXPECT_TRUE(SlideEffect::isSlideEffectDone(r.engine));  // a new run's value
  s->start_routine(s->slideEffect(90, 2, 90, "z"));
  EXPECT_FALSE(SlideEffect::isSlideEffectDone(r.engine));
  run_for(r, 0.5);
  EXPECT_EQ(o.euler().z, 0.0f);
  run_for(r, 0.5);  // 90 degrees at 90 a second, with the facility's default ease
  EXPECT_NEAR(o.euler().z, eng::ease(eng::Ease::OutExpo, 0, 90, 0.5f), 1e-3);
  run_for(r, 0.5 + kStep);
  EXPECT_NEAR(o.euler().z, 90, 1e-3);
  EXPECT_TRUE(SlideEffect::isSlideEffectDone(r.engine));
  EXPECT_NE(o.get<SlideEffect>(), nullptr);
  run_for(r, 1);  // time (2 s) after the turn began
  EXPECT_EQ(o.get<SlideEffect>(), nullptr);
}

TEST(SlideEffect, ATurnThatOutlastsItsTimeFindsNoReceiverAndTheFlagStaysFalse) {
  Rig r;
  Object& o = sprite_object(r, "door");
  auto* s = o.add<SlideEffect>();
  s->start_routine(s->slideEffect(-90, 0.5, 45, "z"));
  run_for(r, 3);
  EXPECT_EQ(o.get<SlideEffect>(), nullptr);
  EXPECT_NEAR(o.euler().z, -90, 1e-3);
  EXPECT_FALSE(SlideEffect::isSlideEffectDone(r.engine));
  EXPECT_TRUE(r.logged("no receiver for message \"rotateDone\" on \"door\""));
}

TEST(SlideEffect, TheFourArgumentConstructorFillsTheFields) {
  const SlideEffect s(30, 1.5f, 60, "y");
  EXPECT_EQ(s.angle, 30.0f);
  EXPECT_EQ(s.time, 1.5f);
  EXPECT_EQ(s.speed, 60.0f);
  EXPECT_EQ(s.axis, "y");
}

// --- scene data ---

// Every effect and every field of theirs can be set from a scene file.
TEST(EffectsInScenes, EveryEffectAndFieldLoadsFromSceneData) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tidy_effects_test";
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir / "effects.json");
    f << R"({"name": "effects", "objects": [
      {"name": "a", "sprite": {}, "behaviours": ["ScaleBtnEffect", "ArrowEffect", "ButtonEffect", "LoopRotate",
        "Rotation", "LeftArrowEffect", "RightArrowEffect", "UpArrowEffect", "DownArrowEffect", "ReadyEffect",
        {"class": "BlinkEffect", "fields": {"time": 0.5}}]},
      {"name": "bg", "sprite": {}, "material": "sky",
       "behaviours": [{"class": "bgScrollling", "fields": {"speed": 0.1, "savedOffset": [0.2, 0.3]}}]},
      {"name": "cloud", "behaviours": [{"class": "ScrollScript", "fields": {"speed": [1, 2], "direction": [1, 1]}}]},
      {"name": "door", "behaviours": [{"class": "SlideEffect",
        "fields": {"angle": 45, "time": 2, "speed": 30, "axis": "z"}}]},
      {"name": "collision", "emitter": {}}, {"name": "partical1", "emitter": {}}]})";
  }
  Rig r({TIDY_SOURCE_DIR, "", {dir.string()}, 1, true});
  std::string error;
  ASSERT_TRUE(r.engine.load_scene_now("effects", error)) << error;
  auto* scroll = r.engine.find("cloud")->get<ScrollScript>();
  EXPECT_EQ(scroll->speed, (Vec2{1, 2}));
  EXPECT_EQ(scroll->direction, (Vec2{1, 1}));
  auto* slide = r.engine.find("door")->get<SlideEffect>();
  EXPECT_EQ(slide->angle, 45.0f);
  EXPECT_EQ(slide->axis, "z");
  EXPECT_EQ(r.engine.find("bg")->get<bgScrollling>()->speed, 0.1f);
  EXPECT_EQ(r.engine.find("a")->get<BlinkEffect>()->time, 0.5f);
  r.frames(30, kStep);
  for (const std::string& l : r.lines) EXPECT_EQ(l.rfind("error:", 0), std::string::npos) << l;
  std::filesystem::remove_all(dir);
}
