// The rub-to-clean and trigger components on the engine's physics triggers: a still sponge on
// the commode's dirt makes it vanish on exactly the 250th stay, a completion happens once however
// many stays follow in the same frame, a germ counts once and the germ task ends even when the
// count skips 1, the floor's rub sound follows the sponge, and the glass bin takes in each crack
// with its own bursts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/AlphaScalerscript.h"
#include "components/Carpet_cleaning.h"
#include "components/CollisionScript.h"
#include "components/destroygerm.h"
#include "components/floordust.h"
#include "components/sound.h"
#include "game/GameManager.h"
#include "levels/bathroom/DragBrush1.h"
#include "platform/core/registry.h"
#include "test_support.h"

using eng::Object;
using eng::Vec2;
using testing_support::Rig;

namespace {

// Stands in for the bathroom script on "bathroom": counts the steps the components call.
class BathroomProbe : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "BathroomProbe";
  static void reflect(eng::Reflect<BathroomProbe>& r) {
    r.method("dust", &BathroomProbe::dust);
    r.method("shower", &BathroomProbe::shower);
    r.method("showbrush", &BathroomProbe::showbrush);
  }
  int dusts = 0, showers = 0, showbrushes = 0;
  void dust() { ++dusts; }
  void shower() { ++showers; }
  void showbrush() { ++showbrushes; }
};
TIDY_REGISTER(BathroomProbe);

constexpr double kStep = 0.02;  // one physics step a frame

// A bathroom in miniature: the script's stand-in, the sponge with its drag tool, the rub and germ
// sounds, the hand shower's water.
struct Bench {
  Rig r;
  BathroomProbe* level = nullptr;
  // The run's game state: a new bench starts from a new run's values.
  GameManager& game() { return GameManager::Instance(r.engine); }
  Bench() {
    level = r.engine.create("bathroom").add<BathroomProbe>();
    Object& sponge = r.engine.create("spunch");
    sponge.set_position({0, -10, 0});
    sponge.add<DragBrush1>();
    sound_object("rubsound", "rub.ogg", 1);
    sound_object("germsound", "germ_pop.ogg", 2);
    Object& water = r.engine.create("partical");
    water.emitter = std::make_unique<eng::ParticleEmitter>();
    water.emitter->loop = true;  // runs until stopped, as the shower's water does
  }
  void sound_object(const char* name, const char* clip, uint64_t key) {
    Object& o = r.engine.create(name);
    o.audio = std::make_unique<eng::AudioSource>();
    o.audio->clip = clip;
    o.audio->loop = true;  // stays "playing" until stopped, whatever the clip's length
    o.audio->bind(&r.engine.audio(), key);
  }
  Object& trigger_at(const char* name, Vec2 at, bool two_d = false) {
    Object& o = r.engine.create(name);
    o.set_position({at.x, at.y, 0});
    o.sprite = eng::Sprite{};
    eng::Collider c;
    c.trigger = true;
    if (two_d) o.add_box2d(c);
    else o.add_box(c);
    return o;
  }
  Object& dirt(const std::string& tag, Vec2 at = {0, 0}) {
    Object& o = trigger_at("dirt", at);
    o.add<AlphaScalerscript>()->Tag = tag;
    return o;
  }
  Object& collider_at(const char* name, Vec2 at, const std::string& tag, bool two_d = false) {
    Object& o = r.engine.create(name);
    o.set_position({at.x, at.y, 0});
    eng::Collider c;
    c.size = {0.5f, 0.5f};
    c.tag = tag;
    if (two_d) o.add_box2d(c);
    else o.add_box(c);
    return o;
  }
  // A tool picked up where it lies (3 units to the right) and held still at `to`.
  Object& held_tool(const std::string& tag, Vec2 to) {
    Object& t = collider_at("tool", {3, 0}, tag);
    r.frames(1, kStep);
    r.down({3, 0});
    r.frames(1, kStep);
    t.set_position({to.x, to.y, 0});
    return t;
  }
  bool playing(const char* name) { return r.engine.find(name)->audio->is_playing(); }
  Object& spunch() { return *r.engine.find("spunch"); }
};

float after_rubs(int n) {
  float a = 1.0f;
  for (int i = 0; i < n; ++i) a -= 0.004f;
  return a;
}

}  // namespace

// --- AlphaScalerscript ---

struct CompletionCase {
  const char* tag;
  bool is_foam;  // "bubble": the rinse of the foam; "alpha": the scrub of the dirt
};

class AlphaScalerscriptCompletion : public testing::TestWithParam<CompletionCase> {};

// A still tool fades the dirt once per physics step; the 250th stay is the first below 0 and
// completes it, once, and nothing more reaches the dirt afterwards.
TEST_P(AlphaScalerscriptCompletion, StillToolCompletesOnThe250thStay) {
  const CompletionCase c = GetParam();
  Bench b;
  b.game().spunchcamod = true;
  b.r.engine.find("partical")->emitter->play();
  Object& dirt = b.dirt(c.tag);
  auto* fade = dirt.get<AlphaScalerscript>();
  b.held_tool(c.tag, {0.2f, 0});
  b.r.frames(249, kStep);
  EXPECT_EQ(b.level->dusts + b.level->showers, 0);
  EXPECT_FLOAT_EQ(fade->alpha, after_rubs(249));
  EXPECT_GT(fade->alpha, 0);
  EXPECT_EQ(dirt.sprite->color.a, fade->alpha);

  b.r.frames(1, kStep);
  EXPECT_EQ(b.level->dusts, c.is_foam ? 0 : 1);
  EXPECT_EQ(b.level->showers, c.is_foam ? 1 : 0);
  const float last = after_rubs(250);
  EXPECT_LT(last, 0);
  EXPECT_EQ(dirt.sprite->color.a, last);  // the sprite keeps its last, transparent colour
  EXPECT_EQ(fade->alpha, c.is_foam ? last : 1.0f);
  EXPECT_EQ(dirt.box(), nullptr);
  EXPECT_EQ(b.spunch().get<DragBrush1>(), nullptr);
  EXPECT_EQ(b.game().spunchcamod, !c.is_foam);
  EXPECT_EQ(b.r.engine.find("partical")->emitter->is_playing(), !c.is_foam);
  EXPECT_EQ(b.r.logged("call for dirt function" + eng::str(last)), c.is_foam);

  b.r.frames(30, kStep);
  EXPECT_EQ(b.level->dusts + b.level->showers, 1);
  EXPECT_EQ(dirt.sprite->color.a, last);
}

INSTANTIATE_TEST_SUITE_P(Tags, AlphaScalerscriptCompletion,
                         testing::Values(CompletionCase{"alpha", false}, CompletionCase{"bubble", true}),
                         [](const auto& p) { return std::string(p.param.tag); });

// The completion is latched: stays that still come in (a second step of the same frame, another
// tool) neither bring the dirt back nor call the script again.
TEST(AlphaScalerscript, StaysAfterTheCompletionChangeNothing) {
  for (const char* tag : {"alpha", "bubble"}) {
    Bench b;
    Object& dirt = b.dirt(tag);
    auto* fade = dirt.get<AlphaScalerscript>();
    Object& tool = b.collider_at("tool", {0, 0}, tag);
    b.r.frames(1, kStep);
    const eng::Collider col = *tool.box();
    for (int i = 0; i < 250; ++i) fade->trigger_stay({tool, col});
    const float alpha = fade->alpha;
    const float shown = dirt.sprite->color.a;
    for (int i = 0; i < 5; ++i) fade->trigger_stay({tool, col});
    EXPECT_EQ(b.level->dusts + b.level->showers, 1) << tag;
    EXPECT_EQ(fade->alpha, alpha) << tag;
    EXPECT_EQ(dirt.sprite->color.a, shown) << tag;
    EXPECT_LT(shown, 0) << tag;
  }
}

// Two sponges on one dirt at 30 frames a second (two physics steps a frame): each gives its own
// stay, so the dirt goes twice as fast, and it completes once.
TEST(AlphaScalerscript, TwoSpongesAtThirtyFramesASecondCompleteItOnce) {
  Bench b;
  Object& dirt = b.dirt("alpha");
  Object& second = b.collider_at("sponge2", {-0.2f, 5}, "alpha");
  second.body = eng::Body{};  // a body makes the pair report while it lies still
  b.held_tool("alpha", {0.2f, 0});
  second.set_position({-0.2f, 0, 0});
  b.r.frames(62, 0.04);
  EXPECT_EQ(b.level->dusts, 0);
  EXPECT_GT(dirt.get<AlphaScalerscript>()->alpha, 0);
  b.r.frames(1, 0.04);
  EXPECT_EQ(b.level->dusts, 1);
  b.r.frames(10, 0.04);
  EXPECT_EQ(b.level->dusts, 1);
  EXPECT_LT(dirt.sprite->color.a, 0);
}

struct BelowZeroCase {
  const char* finisher;
  int dusts, showers;
};

class AlphaScalerscriptBelowZero : public testing::TestWithParam<BelowZeroCase> {};

// A dirt faded below 0 by a tool of its own tag that is neither the sponge nor the shower waits;
// the next stay of the sponge or the shower completes it, whatever the dirt's own tag.
TEST_P(AlphaScalerscriptBelowZero, CompletesOnTheSpongeOrTheShower) {
  const BelowZeroCase c = GetParam();
  Bench b;
  Object& dirt = b.dirt("brush");
  auto* fade = dirt.get<AlphaScalerscript>();
  Object& brush = b.collider_at("brush", {0, 0}, "brush");
  Object& finisher = b.collider_at("finisher", {0, 0}, c.finisher);
  b.r.frames(1, kStep);
  for (int i = 0; i < 300; ++i) fade->trigger_stay({brush, *brush.box()});
  EXPECT_LT(fade->alpha, 0);
  EXPECT_EQ(b.level->dusts + b.level->showers, 0);
  fade->trigger_stay({finisher, *finisher.box()});
  EXPECT_EQ(b.level->dusts, c.dusts);
  EXPECT_EQ(b.level->showers, c.showers);
  EXPECT_EQ(dirt.box() == nullptr, c.dusts + c.showers == 1);
}

INSTANTIATE_TEST_SUITE_P(Finishers, AlphaScalerscriptBelowZero,
                         testing::Values(BelowZeroCase{"alpha", 1, 0}, BelowZeroCase{"bubble", 0, 1},
                                         BelowZeroCase{"germ", 0, 0}),
                         [](const auto& p) { return std::string(p.param.finisher); });

TEST(AlphaScalerscript, StartsFromOneAndLogsTheCountFromTheScene) {
  Bench b;
  Object& dirt = b.dirt("alpha");
  auto* fade = dirt.get<AlphaScalerscript>();
  fade->count = 2.5f;
  fade->alpha = 0.3f;
  b.r.frames(1, kStep);
  EXPECT_TRUE(b.r.logged("start main count ki value2.5"));
  EXPECT_EQ(fade->alpha, 1.0f);
  EXPECT_EQ(fade->count, 0.0f);
}

// The rub sound stops when the tool leaves the dirt.
TEST(AlphaScalerscript, LeavingStopsTheRubSound) {
  Bench b;
  b.dirt("alpha");
  Object& tool = b.held_tool("alpha", {0.2f, 0});
  b.r.frames(5, kStep);
  b.r.engine.find("rubsound")->audio->play();
  tool.set_position({3, 0, 0});
  b.r.frames(1, kStep);
  EXPECT_FALSE(b.playing("rubsound"));
}

// --- Carpet_cleaning ---

// Fades by 0.004 a stay of its own tool, with a log line each time, and goes on below 0;
// other tools do nothing. From the scene's 0 the first rub hides it.
TEST(Carpet_cleaning, FadesUnderItsToolWithoutEnd) {
  for (const float start : {1.0f, 0.0f}) {
    Bench b;
    Object& dirt = b.trigger_at("carpet", {0, 0});
    auto* fade = dirt.add<Carpet_cleaning>();
    fade->Tag = "vacuum";
    fade->alpha = start;
    Object& vac = b.collider_at("vac", {0, 0}, "vacuum");
    Object& other = b.collider_at("other", {0, 0}, "alpha");
    b.r.frames(1, kStep);
    fade->trigger_stay({other, *other.box()});
    EXPECT_EQ(fade->alpha, start);
    for (int i = 0; i < 300; ++i) fade->trigger_stay({vac, *vac.box()});
    float a = start;
    for (int i = 0; i < 300; ++i) a -= 0.004f;
    EXPECT_EQ(fade->alpha, a);
    EXPECT_EQ(dirt.sprite->color.a, a);
    EXPECT_EQ(b.r.count("Hello dust"), 300);
  }
}

// --- floordust and sound ---

struct RubSoundCase {
  const char* component;
  const char* tag;  // the collider that stays
  bool before;      // the rub sound was playing
  bool after;       // it plays after the stay
  const char* log;  // a log line the stay writes, or null
};

class RubSound : public testing::TestWithParam<RubSoundCase> {};

TEST_P(RubSound, FollowsTheToolOnTheDirt) {
  const RubSoundCase c = GetParam();
  Bench b;
  Object& patch = b.trigger_at("patch", {0, 0});
  eng::Behaviour* comp = nullptr;
  if (std::string(c.component) == "floordust") {
    comp = patch.add<floordust>();
  } else {
    auto* s = patch.add<sound>();
    s->Tag = "alpha";
    comp = s;
  }
  Object& tool = b.collider_at("tool", {0, 0}, c.tag);
  b.r.frames(1, kStep);
  if (c.before) b.r.engine.find("rubsound")->audio->play();
  const double started = b.r.engine.find("rubsound")->audio->started_at();
  comp->trigger_stay({tool, *tool.box()});
  EXPECT_EQ(b.playing("rubsound"), c.after);
  if (c.before && c.after) {
    EXPECT_EQ(b.r.engine.find("rubsound")->audio->started_at(), started);  // not restarted
  }
  if (c.log) {
    EXPECT_TRUE(b.r.logged(c.log));
  } else {
    EXPECT_FALSE(b.r.logged("Sound trigger for dust"));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RubSound,
                         testing::Values(RubSoundCase{"floordust", "alpha", false, true, nullptr},
                                         RubSoundCase{"floordust", "alpha", true, true, nullptr},
                                         // any other collider on the patch stops it, even while the sponge is there too
                                         RubSoundCase{"floordust", "water", true, false, nullptr},
                                         RubSoundCase{"sound", "alpha", false, true, "Sound trigger for dust"},
                                         RubSoundCase{"sound", "alpha", true, true, "Sound trigger for dust"},
                                         RubSoundCase{"sound", "water", true, true, nullptr}));

// floordust: the sponge's next stay after another collider's starts the sound again; leaving
// does nothing. sound: leaving stops it.
TEST(RubSound, LeavingStopsItForSoundOnly) {
  Bench b;
  Object& a = b.trigger_at("patchA", {0, 0});
  a.add<floordust>();
  Object& s = b.trigger_at("patchS", {0, 5});
  s.add<sound>()->Tag = "alpha";
  b.r.frames(1, kStep);
  Object& sponge = b.collider_at("sponge", {0, 0}, "alpha");
  Object& hose = b.collider_at("hose", {0, 0}, "water");
  a.get<floordust>()->trigger_stay({hose, *hose.box()});
  EXPECT_FALSE(b.playing("rubsound"));
  a.get<floordust>()->trigger_stay({sponge, *sponge.box()});
  EXPECT_TRUE(b.playing("rubsound"));
  a.get<floordust>()->trigger_exit({sponge, *sponge.box()});
  EXPECT_TRUE(b.playing("rubsound"));
  s.get<sound>()->trigger_exit({sponge, *sponge.box()});
  EXPECT_FALSE(b.playing("rubsound"));
}

// --- destroygerm ---

struct GermCase {
  float start;          // germcount when the spray starts
  int germs;            // germs sprayed, one after another
  int showbrush_after;  // the germ whose removal moves the bathroom on (0: none)
};

class DestroyGerm : public testing::TestWithParam<GermCase> {};

// Each germ entering the spray's trigger is counted, popped and removed; the bathroom moves on
// once, the first time the count is at or below 1.
TEST_P(DestroyGerm, MovesOnOnceWhenTheCountReachesOne) {
  const GermCase c = GetParam();
  Bench b;
  b.game().germcount = c.start;
  Object& spray = b.trigger_at("spraygerm", {-5, 0});
  spray.add<destroygerm>();
  std::vector<eng::ObjectId> germs;
  for (int i = 0; i < c.germs; ++i) germs.push_back(b.collider_at("germ", {static_cast<float>(i), 0}, "germ").id());
  b.r.frames(1, kStep);
  for (int i = 0; i < c.germs; ++i) {
    spray.set_position({static_cast<float>(i), 0, 0});
    b.r.frames(1, kStep);
    EXPECT_EQ(b.r.engine.world().get(germs[static_cast<size_t>(i)]), nullptr) << "germ " << i;
    EXPECT_EQ(b.level->showbrushes, c.showbrush_after && i + 1 >= c.showbrush_after ? 1 : 0) << "germ " << i;
  }
  EXPECT_EQ(b.game().germcount, c.start - static_cast<float>(c.germs));
  EXPECT_TRUE(b.playing("germsound"));
}

INSTANTIATE_TEST_SUITE_P(Counts, DestroyGerm,
                         testing::Values(GermCase{8.0f, 7, 7}, GermCase{8.0f, 6, 0},
                                         // more germs than the count expects: still once
                                         GermCase{8.0f, 9, 7},
                                         // a count that skips 1 on its way down still ends the task
                                         GermCase{8.5f, 8, 8}));

TEST(DestroyGerm, OtherCollidersAreOnlyLoggedAndAGermCountsOnce) {
  Bench b;
  Object& spray = b.trigger_at("spraygerm", {0, 0});
  auto* d = spray.add<destroygerm>();
  // Apart from the spray, so that only the calls below reach it.
  Object& sponge = b.collider_at("spunch2", {5, 5}, "alpha");
  Object& germ = b.collider_at("j1", {-5, 5}, "germ");
  b.r.frames(1, kStep);
  d->trigger_enter({sponge, *sponge.box()});
  EXPECT_EQ(b.r.count("destroy trigger"), 1);
  EXPECT_EQ(b.game().germcount, 8.0f);
  EXPECT_FALSE(sponge.destroy_pending());
  // The same germ twice in one step (two colliders of it, say): the second is passed over.
  d->trigger_enter({germ, *germ.box()});
  d->trigger_enter({germ, *germ.box()});
  EXPECT_EQ(b.game().germcount, 7.0f);
  EXPECT_EQ(b.r.count("destroy trigger"), 3);
  EXPECT_TRUE(germ.destroy_pending());
}

// --- CollisionScript ---

struct CrackCase {
  const char* crack;
  std::vector<int> bursts;        // crackParticle numbers started
  std::vector<std::string> logs;  // lines after the two "Trigger" lines
};

class GlassBin : public testing::TestWithParam<CrackCase> {};

// A crack flying into the bin is taken in (removed at the end of the frame) and starts its own
// bursts and no other.
TEST_P(GlassBin, TakesInTheCrackAndStartsItsBursts) {
  const CrackCase c = GetParam();
  Bench b;
  Object& bin = b.trigger_at("bin", {0, 0}, true);
  bin.add<CollisionScript>();
  for (int n = 1; n <= 20; ++n) {
    Object& p = b.r.engine.create("crackParticle" + std::to_string(n));
    p.emitter = std::make_unique<eng::ParticleEmitter>();
  }
  Object& crack = b.collider_at(c.crack, {3, 0}, "", true);
  const eng::ObjectId id = crack.id();
  b.r.frames(1, kStep);
  crack.set_position({0.2f, 0, 0});
  b.r.frames(1, kStep);
  EXPECT_EQ(b.r.engine.world().get(id), nullptr);
  for (int n = 1; n <= 20; ++n) {
    const bool want = std::find(c.bursts.begin(), c.bursts.end(), n) != c.bursts.end();
    EXPECT_EQ(b.r.engine.find("crackParticle" + std::to_string(n))->emitter->is_playing(), want) << n;
  }
  std::vector<std::string> expected{"Trigger bin", std::string("Trigger ") + c.crack};
  expected.insert(expected.end(), c.logs.begin(), c.logs.end());
  std::vector<std::string> got;
  for (const std::string& l : b.r.lines)
    if (l.rfind("Trigger ", 0) == 0 || l.rfind("crack", 0) == 0) got.push_back(l);
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Cracks, GlassBin,
                         testing::Values(CrackCase{"crack1", {1, 2}, {"crack1*******"}},
                                         CrackCase{"crack2", {3, 4, 5}, {"crack2"}}, CrackCase{"crack3", {6}, {}},
                                         CrackCase{"crack4", {7, 8}, {}}, CrackCase{"crack5", {9}, {}},
                                         CrackCase{"crack6", {10, 11, 12}, {}}, CrackCase{"crack7", {13, 14}, {}},
                                         CrackCase{"crack8", {15}, {}}, CrackCase{"crack9", {16}, {}},
                                         CrackCase{"crack10", {17, 18}, {}}, CrackCase{"crack11", {19, 20}, {}},
                                         CrackCase{"shard", {}, {}}),
                         [](const auto& p) { return std::string(p.param.crack); });

// A second "crack3" while its burst still sparkles does not start it again.
TEST(GlassBin, ABurstStillSparklingIsNotRestarted) {
  Bench b;
  Object& bin = b.trigger_at("bin", {0, 0}, true);
  auto* script = bin.add<CollisionScript>();
  Object& p = b.r.engine.create("crackParticle6");
  p.emitter = std::make_unique<eng::ParticleEmitter>();
  p.emitter->rate = 0;
  p.emitter->burst = 5;
  p.emitter->lifetime = 10;
  // Apart from the bin, so that only the calls below reach it.
  Object& first = b.collider_at("crack3", {5, 5}, "", true);
  Object& second = b.collider_at("crack3", {-5, 5}, "", true);
  b.r.frames(1, kStep);
  script->trigger_enter_2d({first, *first.box2d()});
  b.r.frames(1, kStep);
  ASSERT_TRUE(p.emitter->is_playing());
  EXPECT_EQ(p.emitter->particles().size(), 5u);
  const eng::ObjectId gone = second.id();
  script->trigger_enter_2d({second, *second.box2d()});
  EXPECT_TRUE(second.destroy_pending());
  b.r.frames(1, kStep);
  EXPECT_EQ(p.emitter->particles().size(), 5u);
  EXPECT_EQ(b.r.engine.world().get(gone), nullptr);
}
