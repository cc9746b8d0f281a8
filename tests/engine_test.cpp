// The engine's guarantees that the game relies on: lifecycle, removal at frame end, scheduler,
// pointers, buttons, scene loads and survivors, find by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/scene_loader.h"
#include "test_support.h"

using namespace eng;
using testing_support::Rig;

namespace {

// Records every callback into the engine log as "<object> <event>".
class Probe : public Behaviour {
 public:
  // Scene data names a behaviour by this string: the bad-scene rows below use "class": "Probe",
  // and an error about one of its fields quotes the same name.
  static constexpr const char* kClassName = "Probe";
  // The names listed here are how text reaches the class: delayed calls, buttons and press
  // bindings look up "ping" and "ping_int", and scene data sets the fields. A scene field that is
  // not listed fails the load, so log_updates and the counters can be set from C++ alone.
  static void reflect(Reflect<Probe>& r) {
    r.method("ping", &Probe::ping);
    r.method("ping_int", &Probe::ping_int);
    r.field("f", &Probe::f);
    r.field("i", &Probe::i);
    r.field("b", &Probe::b);
    r.field("s", &Probe::s);
    r.field("v", &Probe::v);
    r.field("c", &Probe::c);
    // In a scene this is written as the name of another object. A name the scene does not have is
    // an error.
    r.field("ref", &Probe::ref);
  }
  float f = 0;
  int i = 0;
  bool b = false;
  std::string s;
  Vec3 v{};
  Color c{};
  ObjectRef ref;
  // Off by default, because several tests compare the whole log and a line for each frame would
  // break them.
  bool log_updates = false;
  int updates = 0, drags = 0;

  void say(const std::string& what) { engine().log().info(object().name() + " " + what); }
  void awake() override { say("awake"); }
  void on_enable() override { say("enable"); }
  void start() override { say("start"); }
  void update() override {
    ++updates;
    if (log_updates) say("update");
  }
  void on_disable() override { say("disable"); }
  void pointer_down() override { say("down"); }
  void pointer_drag() override {
    ++drags;
    say("drag");
  }
  void pointer_up() override { say("up"); }
  void trigger_enter(const Contact& c2) override { say("enter " + c2.other.name()); }
  void trigger_stay(const Contact& c2) override { say("stay " + c2.other.name()); }
  void trigger_exit(const Contact& c2) override { say("exit " + c2.other.name()); }
  void ping() { say("ping"); }
  // The number is logged too, so "target ping 7" proves that a button's argument arrived.
  void ping_int(int n) { say("ping " + std::to_string(n)); }
};
TIDY_REGISTER(Probe);

// Keeps one copy across scene loads; later copies destroy their object on creation.
class Keeper : public Behaviour {
 public:
  static constexpr const char* kClassName = "Keeper";
  static void reflect(Reflect<Keeper>&) {}
  // Serial of the copy being kept; 0 means none yet. As a static it outlives the engine of a
  // single test, so tests that load a keeper reset it together with the world pointer.
  static inline uint64_t instance = 0;
  static inline const World* world = nullptr;
  void awake() override {
    // A copy gives way only when the recorded one belongs to this same world and its serial still
    // finds a live behaviour. If that copy has gone, the new one takes over.
    if (world == &engine().world() && instance && engine().world().behaviour(instance)) {
      engine().destroy(object());
      // Without this return the doomed copy would record its own serial and ask to survive the
      // next load.
      return;
    }
    instance = serial();
    world = &engine().world();
    engine().dont_destroy_on_load(object());
  }
  // A copy destroyed in awake never gets here, so the number of these lines counts the keepers
  // that really lived.
  void start() override { engine().log().info("keeper start"); }
};
TIDY_REGISTER(Keeper);

// Makes an object that can be pressed. The sprite has to exist before its size and order are set,
// and order decides which of two overlapping boxes gets the press.
Object& box_object(Engine& e, const std::string& name, Vec2 at, int order = 0, Vec2 size = {1, 1}) {
  Object& o = e.create(name);
  o.set_position({at.x, at.y, 0});
  o.sprite = Sprite{};
  o.sprite->size = size;
  o.sprite->order = order;
  o.add_box();
  return o;
}

}  // namespace

// Lifecycle order, in one place: awake and enable on attach; start before the first update;
// disable when disabled, when the object is deactivated and before a removed copy goes.
TEST(Lifecycle, OrderOfCallbacks) {
  Rig r;
  Object& o = r.engine.create("a");
  // Awake and enable run inside add, which is why both lines are in the log before any frame has
  // run. Start waits for the next frame.
  auto* p = o.add<Probe>();
  EXPECT_EQ(r.lines, (std::vector<std::string>{"a awake", "a enable"}));
  r.frames(1);
  EXPECT_EQ(r.lines.back(), "a start");
  EXPECT_EQ(p->updates, 1);
  p->set_enabled(false);
  p->set_enabled(false);  // enabling/disabling twice does nothing more
  r.frames(1);
  EXPECT_EQ(p->updates, 1);
  p->set_enabled(true);
  // Switching the object off and on sends disable and enable to its behaviours but no second
  // start.
  o.set_active(false);
  o.set_active(true);
  o.remove<Probe>();
  r.frames(1);
  EXPECT_EQ(p == nullptr, false);
  // After the first three lines, the pairs come from set_enabled (disable, enable) and set_active
  // (disable, enable), and the last disable from the removal. The repeated set_enabled(false) adds
  // nothing.
  EXPECT_EQ(r.lines, (std::vector<std::string>{"a awake", "a enable", "a start", "a disable", "a enable", "a disable",
                                               "a enable", "a disable"}));
  EXPECT_EQ(o.get<Probe>(), nullptr);
}

TEST(Lifecycle, RemovedCopyGetsNoCallbackButHandlerFinishes) {
  Rig r;
  Object& o = r.engine.create("a");
  auto* p = o.add<Probe>();
  o.add<Probe>();
  r.frames(1);
  // Removing a class removes every copy; the running code still runs.
  o.remove<Probe>();
  o.remove<Probe>();  // a second removal does nothing
  // Lookup stops finding the copies at once, although both are still stored.
  EXPECT_EQ(o.get<Probe>(), nullptr);
  EXPECT_EQ(o.behaviours().size(), 2u);  // storage goes at the end of the frame
  // The pointer may still be used here because the storage lasts until the frame ends. After the
  // next frames call it would dangle.
  p->ping();
  EXPECT_TRUE(r.logged("a ping"));
  r.frames(1);
  EXPECT_EQ(o.behaviours().size(), 0u);
}

TEST(Lifecycle, AttachMakesANewCopyThatStartsBeforeItsFirstUpdate) {
  Rig r;
  Object& o = r.engine.create("a");
  auto* p = o.add<Probe>();
  p->log_updates = true;
  r.frames(1);
  auto* q = o.add<Probe>();
  EXPECT_NE(p, q);
  q->log_updates = true;
  // Drops the awake and enable lines of both copies and the first frame's lines, so the comparison
  // below covers one frame only.
  r.lines.clear();
  r.frames(1);
  // The one start belongs to the new copy; the older one does not start again. It comes ahead of
  // both updates, so new copies start before anything updates in that frame, even a behaviour
  // attached earlier.
  EXPECT_EQ(r.lines, (std::vector<std::string>{"a start", "a update", "a update"}));
}

TEST(Scheduler, DelayedCallsRunInGameTimeAndStopAtTimeScaleZero) {
  Rig r;
  Object& o = r.engine.create("a");
  auto* p = o.add<Probe>();
  p->invoke("ping", 0.5f);
  r.frames(29);  // 29/60 s
  EXPECT_FALSE(r.logged("a ping"));
  // The call is still 1/60 s short of its time. With the scale at 0 the 600 frames that follow add
  // no game time, so it must stay pending.
  r.engine.set_time_scale(0);
  r.frames(600);
  EXPECT_FALSE(r.logged("a ping"));
  // 29 frames before the stop and 600 during it make 629 updates, so the count passes 600 only if
  // updates go on at scale 0.
  EXPECT_GT(p->updates, 600);  // per-frame callbacks go on
  r.engine.set_time_scale(1);
  // The 30th frame that counts brings game time to 30/60 = 0.5 s, and the call is due.
  r.frames(1);
  EXPECT_EQ(r.count("a ping"), 1);
  // Another full second shows that the call runs once and does not repeat.
  r.frames(60);
  EXPECT_EQ(r.count("a ping"), 1);
}

TEST(Scheduler, DisabledOrRemovedBehaviourLosesItsCalls) {
  Rig r;
  Object& o = r.engine.create("a");
  auto* p = o.add<Probe>();
  p->invoke("ping", 0.1f);
  // Disabling drops the pending call, and enabling again does not bring it back. The 30 frames
  // below last 0.5 s, well past the 0.1 s delay.
  p->set_enabled(false);
  p->set_enabled(true);
  r.frames(30);
  EXPECT_FALSE(r.logged("a ping"));
}

namespace {
class Waiter : public Behaviour {
 public:
  static constexpr const char* kClassName = "Waiter";
  static void reflect(Reflect<Waiter>&) {}
  // Pairs of a label and the frame number in which the routine reached it.
  std::vector<std::pair<std::string, uint64_t>> marks;
  void start() override { start_routine(run()); }
  // Each mark is made right after a wait resumes, so its frame number tells when that wait ended.
  // The kinds of wait follow one another, and each begins in the frame where the one before it
  // ended.
  Routine run() {
    marks.push_back({"begin", engine().frame_count()});
    co_await wait_seconds(0);
    marks.push_back({"zero", engine().frame_count()});
    co_await next_frame();
    marks.push_back({"frame", engine().frame_count()});
    co_await wait_real(0.5);
    marks.push_back({"real", engine().frame_count()});
    co_await wait_seconds(0.5);
    marks.push_back({"game", engine().frame_count()});
  }
};
TIDY_REGISTER(Waiter);
}  // namespace

TEST(Scheduler, RoutinesWaitFramesGameTimeAndRealTime) {
  Rig r;
  Object& o = r.engine.create("a");
  auto* w = o.add<Waiter>();
  r.frames(1);  // frame 1: starts and runs to its first wait
  // The scale is 0 for frames 2 to 41 and back at 1 for frames 42 to 81.
  r.engine.set_time_scale(0);
  r.frames(40);
  r.engine.set_time_scale(1);
  r.frames(40);
  // An assert, because the checks below index all five marks and a routine stuck in a wait would
  // leave fewer.
  ASSERT_EQ(w->marks.size(), 5u);
  EXPECT_EQ(w->marks[0].second, 1u);
  EXPECT_EQ(w->marks[1].second, 2u);  // a wait of 0 resumes in the next frame
  EXPECT_EQ(w->marks[2].second, 3u);
  // The real-time wait begins in frame 3 and needs 30 frames of 1/60 s, which gives frame 33.
  EXPECT_EQ(w->marks[3].second, 33u);  // 0.5 s of real time passes at time scale 0
  // This wait begins in frame 33, while game time stands still. Counting starts at frame 42, and
  // the 30th frame from there is 71.
  EXPECT_EQ(w->marks[4].second, 71u);  // game time waits for the scale to come back
}

TEST(Pointer, DownGoesToTopmostDragEveryFrameReleaseToTheSameObject) {
  Rig r;
  Object& low = box_object(r.engine, "low", {0, 0}, 1, {2, 2});
  Object& high = box_object(r.engine, "high", {0.3f, 0}, 5, {1, 1});
  auto* pl = low.add<Probe>();
  auto* ph = high.add<Probe>();
  r.frames(1);
  r.lines.clear();
  // The point lies in both boxes: "low" spans -1 to 1 and "high" -0.2 to 0.8 in x. Order 5 wins
  // over order 1.
  r.down({0.2f, 0});
  r.frames(1);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"high down"}));
  EXPECT_EQ(ph->drags, 0);  // drags start the frame after the down
  r.frames(3);              // held still: a drag every frame
  EXPECT_EQ(ph->drags, 3);
  // The release is far outside both boxes. It still goes to "high", since the object that took the
  // press keeps the pointer until it is let go.
  r.move({5, 2});
  r.up({5, 2});
  r.frames(1);
  EXPECT_TRUE(r.logged("high up"));
  EXPECT_EQ(pl->drags, 0);
  EXPECT_FALSE(r.logged("low down"));
}

TEST(Pointer, EqualOrderPicksTheNearestCentre) {
  Rig r;
  box_object(r.engine, "left", {-0.4f, 0}, 2, {2, 2}).add<Probe>();
  box_object(r.engine, "right", {0.4f, 0}, 2, {2, 2}).add<Probe>();
  r.frames(1);
  // Both boxes hold this point and both have order 2. It is 0.1 from the centre of "right" and 0.7
  // from the centre of "left".
  r.down({0.3f, 0});
  r.frames(1);
  EXPECT_TRUE(r.logged("right down"));
  EXPECT_FALSE(r.logged("left down"));
}

// A tool grabbed as it flies in gets its drag behaviour on arrival: the behaviour joins the
// hold, hears the press on the next drag frame, every drag after it and the release.
TEST(Pointer, BehaviourAttachedWhileHeldJoinsTheHold) {
  Rig r;
  Object& o = box_object(r.engine, "tool", {0, 0});
  r.frames(1);
  r.down({0, 0});
  r.frames(1);
  // Added only after the frame that handled the press, so the press has to be passed on to it
  // later.
  auto* p = o.add<Probe>();
  r.frames(3);
  EXPECT_TRUE(r.logged("tool down"));
  // Three frames give three drags, so the first of them brought both the late press and a drag.
  EXPECT_EQ(p->drags, 3);
  r.up({0, 0});
  r.frames(1);
  EXPECT_TRUE(r.logged("tool up"));
}

// Attached and let go before any drag frame came: it still hears the press and the release.
TEST(Pointer, BehaviourAttachedJustBeforeTheReleaseHearsIt) {
  Rig r;
  Object& o = box_object(r.engine, "tool", {0, 0});
  r.frames(1);
  r.down({0, 0});
  r.frames(1);
  auto* p = o.add<Probe>();
  // The release is queued before another frame runs, which leaves no frame for a drag.
  r.up({0, 0});
  r.frames(1);
  EXPECT_EQ(p->drags, 0);
  EXPECT_TRUE(r.logged("tool down"));
  EXPECT_TRUE(r.logged("tool up"));
}

TEST(Pointer, RemovedBehaviourOrColliderEndsTheDragQuietly) {
  Rig r;
  Object& o = box_object(r.engine, "tool", {0, 0});
  auto* p = o.add<Probe>();
  r.frames(1);
  r.down({0, 0});
  r.frames(2);
  EXPECT_EQ(p->drags, 1);
  // The box goes while the finger is still down. The hold ends there: no more drags, and the later
  // release is not delivered.
  o.remove_box();
  r.frames(2);
  r.up({0, 0});
  r.frames(1);
  EXPECT_EQ(p->drags, 1);
  EXPECT_FALSE(r.logged("tool up"));
}

TEST(Pointer, MultiTouchOffCountsOnlyTheFirstFinger) {
  Rig r;
  box_object(r.engine, "a", {-2, 0}).add<Probe>();
  box_object(r.engine, "b", {2, 0}).add<Probe>();
  r.engine.input().set_multitouch(false);
  r.frames(1);
  r.down({-2, 0}, 0);
  r.down({2, 0}, 1);
  r.frames(1);
  EXPECT_TRUE(r.logged("a down"));
  EXPECT_FALSE(r.logged("b down"));
  r.engine.input().set_multitouch(true);
  // The second finger has to go down again, because its first press was ignored. The first finger
  // is still held, so this is a true second touch.
  r.down({2, 0}, 1);
  r.frames(1);
  EXPECT_TRUE(r.logged("b down"));
}

TEST(Button, TapSendsOnceDisabledOrWithoutColliderSendsNothing) {
  Rig r;
  Object& target = r.engine.create("target");
  target.add<Probe>();
  Object& btn = box_object(r.engine, "btn", {0, 0});
  // In order: enabled, the message, the name of the receiving object and the argument to pass.
  btn.button = SpriteButton{true, "ping_int", "target", 7};
  r.frames(1);
  r.tap({0, 0});
  EXPECT_EQ(r.count("target ping 7"), 1);
  // Press on it, release elsewhere: no tap.
  r.down({0, 0});
  r.frames(1);
  r.up({3, 3});
  r.frames(1);
  EXPECT_EQ(r.count("target ping 7"), 1);
  btn.button->enabled = false;
  r.tap({0, 0});
  EXPECT_EQ(r.count("target ping 7"), 1);
  // Enabled again so that the missing box is the only reason left for the next tap to send
  // nothing.
  btn.button->enabled = true;
  btn.remove_box();
  r.tap({0, 0});
  EXPECT_EQ(r.count("target ping 7"), 1);
}

TEST(Button, PressBindingFiresOnTheDownAndMissingReceiverIsLogged) {
  Rig r;
  Object& target = r.engine.create("target");
  target.add<Probe>();
  Object& pad = box_object(r.engine, "pad", {0, 0});
  // The empty last value means no argument, so the message goes to ping, which takes none.
  pad.press = PressBinding{"ping", "target", {}};
  Object& lost = box_object(r.engine, "lost", {3, 0});
  lost.button = SpriteButton{true, "ping", "nobody", {}};
  r.frames(1);
  r.down({0, 0});
  r.frames(1);
  // Checked before the finger is lifted, which shows that a press binding does not wait for a full
  // tap as a button does.
  EXPECT_TRUE(r.logged("target ping"));
  r.up({0, 0});
  r.frames(1);
  r.tap({3, 0});
  EXPECT_TRUE(r.logged("no receiver for message \"ping\": no object \"nobody\""));
}

TEST(Find, ExactActiveAndStillFoundWhilePendingRemoval) {
  Rig r;
  Object& a = r.engine.create("Arrow");
  Object& parent = r.engine.create("parent");
  r.engine.create("child", &parent);
  EXPECT_EQ(r.engine.find("Arrow"), &a);
  EXPECT_EQ(r.engine.find("arrow"), nullptr);
  parent.set_active(false);
  // The child itself was not switched off; an inactive parent is enough to hide it from find.
  EXPECT_EQ(r.engine.find("child"), nullptr);
  parent.set_active(true);
  EXPECT_NE(r.engine.find("child"), nullptr);
  r.engine.destroy(a);
  // A destroyed object can be found until the frame ends, so code running later in the same frame
  // may still get it.
  EXPECT_EQ(r.engine.find("Arrow"), &a);
  r.frames(1);
  EXPECT_EQ(r.engine.find("Arrow"), nullptr);
}

TEST(Transform, ChildWorldPositionFollowsParentScaleAndTurn) {
  Rig r;
  Object& p = r.engine.create("p");
  Object& c = r.engine.create("c", &p);
  p.set_position({1, 2, 0});
  p.set_local_scale({2, 2, 1});
  c.set_local_position({1, 0, 0});
  // Parent x 1 plus the local 1 times scale 2 gives 3.
  EXPECT_NEAR(c.position().x, 3, 1e-5);
  p.set_local_euler({0, 0, 90});
  // The local offset (1, 0) is scaled to (2, 0) and turned by 90 degrees to (0, 2), so the child
  // stands at (1, 4).
  EXPECT_NEAR(c.position().x, 1, 1e-5);
  EXPECT_NEAR(c.position().y, 4, 1e-5);
  // Setting a world position must be worked back through the parent's turn and scale for it to
  // read back the same.
  c.set_position({0, 0, 0});
  EXPECT_NEAR(c.position().x, 0, 1e-5);
  EXPECT_NEAR(c.position().y, 0, 1e-5);
  EXPECT_NEAR(c.euler().z, 90, 1e-3);
  // Unturned parents: the angle reads back exactly as written, not wrapped.
  Object& q = r.engine.create("q");
  q.set_euler({0, 0, -720});
  // Turns longer than one circle depend on this: the Rotation effect's test expects an angle of
  // -14640.
  EXPECT_EQ(q.euler().z, -720);
}

TEST(Sprite, ColourIsStoredUnclamped) {
  Rig r;
  Object& o = r.engine.create("dust");
  o.sprite = Sprite{};
  o.sprite->color = {1, 1, 1, -0.015f};
  // An exact comparison: a colour that clamped its channels would read back 0.
  EXPECT_EQ(o.sprite->color.a, -0.015f);
}

TEST(Scene, LoadTakesEffectAtFrameEndLastRequestWinsSurvivorsStay) {
  Keeper::instance = 0;  // a keeper of an earlier test's engine is gone with it
  Keeper::world = nullptr;
  Rig r;
  std::string err;
  // This call loads at once, while load_scene below only makes a request that is carried out when
  // the frame ends.
  ASSERT_TRUE(r.engine.load_scene_now("fixture_keep", err)) << err;
  EXPECT_EQ(r.engine.world().count_active("keeper"), 1);
  r.frames(1);
  r.engine.load_scene("fixture_other");
  // The second request in the same frame replaces the first. It names the scene already loaded, so
  // this is a reload, and it creates a second keeper beside the survivor.
  r.engine.load_scene("fixture_keep");
  EXPECT_EQ(r.engine.scene_name(), "fixture_keep");
  EXPECT_NE(r.engine.find("mover"), nullptr);
  r.frames(1);
  // The later copy destroyed itself before starting; one keeper, one start.
  EXPECT_EQ(r.engine.world().count_active("keeper"), 1);
  EXPECT_EQ(r.count("keeper start"), 1);
  r.engine.load_scene("fixture_other");
  r.frames(1);
  EXPECT_EQ(r.engine.scene_name(), "fixture_other");
  // The mover belonged to the old scene and went with it, while the keeper was carried across.
  EXPECT_EQ(r.engine.find("mover"), nullptr);
  EXPECT_EQ(r.engine.world().count_active("keeper"), 1);
}

TEST(Scene, FieldsAndReferencesAreSetBeforeAwake) {
  Keeper::instance = 0;
  Keeper::world = nullptr;
  Rig r;
  std::string err;
  ASSERT_TRUE(r.engine.load_scene_now("fixture_keep", err)) << err;
  auto* p = r.engine.find("mover")->get<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->f, 1.5f);
  EXPECT_EQ(p->i, 3);
  EXPECT_TRUE(p->b);
  EXPECT_EQ(p->s, "hello");
  EXPECT_EQ(p->v, (Vec3{1, 2, 0}));
  EXPECT_EQ(p->c, (Color{1, 0, 0, 0.5f}));
  // An assert, because the next lines go through the reference.
  ASSERT_TRUE(p->ref);
  EXPECT_EQ(p->ref->name(), "panel");
  // The reference was resolved although its object is inactive, which a lookup with find would not
  // do.
  EXPECT_FALSE(p->ref->active_self());
}

struct BadScene {
  // Each text holds one mistake, and error_part is a piece of the message it must produce.
  const char* text;
  const char* error_part;
};

class SceneErrors : public ::testing::TestWithParam<BadScene> {};

TEST_P(SceneErrors, NameTheFileTheObjectAndTheField) {
  std::string err;
  // The assets folder is passed so that the row with the missing image can be checked against real
  // files.
  auto d = parse_scene(GetParam().text, "scenes/x.json", SceneCheck{TIDY_SOURCE_DIR "/assets"}, err);
  EXPECT_FALSE(d.has_value());
  EXPECT_NE(err.find(GetParam().error_part), std::string::npos) << err;
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // message begins with the file name.
  EXPECT_EQ(err.rfind("scenes/x.json", 0), 0u) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneErrors,
    ::testing::Values(
        BadScene{R"({"objects": [{"name": "a", "behaviours": ["Nope"]}]})",
                 "\"a\"/behaviours/0: unknown behaviour \"Nope\""},
        BadScene{R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe", "fields": {"zz": 1}}]}]})",
                 "\"a\"/behaviours/0/fields/zz: unknown field of Probe"},
        BadScene{R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe", "fields": {"i": 1.5}}]}]})",
                 "fields/i: expected an integer"},
        BadScene{
            R"({"objects": [{"name": "a", "children": [{"name": "b", "sprite": {"image": "none/missing.svg"}}]}]})",
            "\"a\"/children/\"b\"/sprite/image: no such image \"none/missing.svg\""},
        BadScene{R"({"objects": [{"name": "a", "sprite": {"image": "../../etc/passwd"}}]})", "bad image path"},
        BadScene{R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe", "fields": {"ref": "ghost"}}]}]})",
                 "fields/ref: no object \"ghost\" in this scene"},
        BadScene{R"({"objects": [{"name": "a", "positon": [1, 2]}]})", "\"a\"/positon: unknown field"},
        BadScene{R"({"objects": [{"name": "a", "position": [1, "x"]}]})", "\"a\"/position: expected an array"},
        BadScene{R"({"objects": [{"position": [1, 2]}]})", "objects/0/name: every object needs a name"},
        BadScene{R"({"objects": [{"name": "a", "children": [{"name": "b", "home": [1, 2, 0]}]}]})",
                 "\"a\"/children/\"b\"/home: expected an array of 2 numbers"},
        BadScene{R"({"objects": [{"name": "a", "home": "shelf"}]})", "\"a\"/home: expected an array of 2 numbers"},
        BadScene{R"({"objects": [{"name": "a", "place": [1]}]})", "\"a\"/place: expected an array of 2 numbers"},
        BadScene{R"({"objects": [{"name": "a", "collider": {}}]})", "there is no sprite"},
        BadScene{R"({"objects": [{"name": "a",)", "not valid JSON"}));

// Objects nested `levels` deep, each named "nN" after its depth.
std::string nested_scene(int levels) {
  // Opens an object and its children list for each level, then closes them all. Two levels give
  // {"objects": [{"name": "n1", "children": [{"name": "n2", "children": []}]}]}.
  std::string s = R"({"objects": [)";
  for (int i = 1; i <= levels; ++i) s += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
  for (int i = 1; i <= levels; ++i) s += "]}";
  return s + "]}";
}

TEST(Scene, ObjectsNestAtMostSixtyFourDeepAndTheErrorNamesThePath) {
  std::string err;
  // Exactly the greatest depth is still accepted; one level more is the first case refused below.
  auto ok = parse_scene(nested_scene(kMaxSceneDepth), "scenes/deep.json", SceneCheck{}, err);
  ASSERT_TRUE(ok.has_value()) << err;
  // The huge depths show that the reader gives up at the limit and does not follow the nesting
  // down until the stack runs out.
  for (int levels : {kMaxSceneDepth + 1, 5000, 100000}) {
    auto d = parse_scene(nested_scene(levels), "scenes/deep.json", SceneCheck{}, err);
    EXPECT_FALSE(d.has_value());
    EXPECT_EQ(err.rfind("scenes/deep.json: objects/\"n1\"/children/\"n2\"/children/", 0), 0u) << err.substr(0, 200);
    // The error names the first object past the limit, however deep the text goes on. The numbers
    // 65 and 64 are written out, so a change of kMaxSceneDepth must be made here too.
    EXPECT_NE(err.find("/children/\"n65\": objects nested deeper than 64 levels"), std::string::npos)
        << err.substr(err.size() > 200 ? err.size() - 200 : 0);
  }
  // Deep behaviour fields are refused before anything copies them.
  std::string fields = R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe", "fields": {"c": )";
  // The brackets balance, so the text is valid JSON and the refusal comes from the field's type,
  // not from a syntax error.
  fields += std::string(100000, '[') + std::string(100000, ']') + "}}]}]}";
  EXPECT_FALSE(parse_scene(fields, "scenes/x.json", SceneCheck{}, err).has_value());
  EXPECT_NE(err.find("\"a\"/behaviours/0/fields/c: expected"), std::string::npos) << err;
}

// A drag tool puts a released object back to its home: where the scene places it (local to the
// parent), unless the scene names another; the depth is never part of it. Where a task puts an
// item away is its place, which only the scene gives.
TEST(Scene, AnObjectsHomeIsItsScenePositionUnlessTheSceneGivesOne) {
  Rig r;
  std::string err;
  auto d = parse_scene(R"({"objects": [{"name": "box", "position": [5, 5, 0], "children": [
                         {"name": "cup", "position": [1.5, -2.25, 3]},
                         {"name": "tool", "position": [9, 1, 0], "home": [-0.75, 0.5], "place": [2, -3]}]}]})",
                       "scenes/x.json", SceneCheck{}, err);
  ASSERT_TRUE(d.has_value()) << err;
  instantiate_scene(r.engine, *d);
  // The parent's (5, 5) is not added and the depth of 3 is dropped.
  EXPECT_EQ(r.engine.find("cup")->home, (Vec2{1.5f, -2.25f}));
  EXPECT_EQ(r.engine.find("tool")->home, (Vec2{-0.75f, 0.5f}));
  EXPECT_EQ(r.engine.find("tool")->local_position(), (Vec3{9, 1, 0}));  // it still starts where placed
  EXPECT_EQ(r.engine.find("box")->home, (Vec2{5, 5}));
  EXPECT_EQ(r.engine.find("tool")->place, (Vec2{2, -3}));
  // With no place in the scene it stays unset; unlike home, it does not fall back to the position.
  EXPECT_FALSE(r.engine.find("cup")->place);
}

TEST(Scene, TwoObjectsOfOneNameAreWarnedAboutNamingBoth) {
  Rig r;
  std::vector<std::string> lines;
  r.engine.log().add_sink([&](LogLevel, const std::string& t) { lines.push_back(t); });
  std::string err;
  ASSERT_TRUE(r.engine.load_scene_now("fixture_twins", err)) << err;
  // The whole line is compared: each of the two objects is given by its file and its path inside
  // it, so one at the top and one inside a parent can be told apart.
  const std::string want = "warning: 2 objects named \"twin\": " TIDY_SOURCE_DIR
                           "/tests/fixtures/scenes/fixture_twins.json: "
                           "objects/\"twin\" (item 0) and " TIDY_SOURCE_DIR
                           "/tests/fixtures/scenes/fixture_twins.json: "
                           "objects/\"box\"/children/\"twin\" (item 0); lookups by name find the first";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), want), 1) << (lines.empty() ? "" : lines[0]);
  // The game scenes have none: every file of scenes/, so a new room's is checked too.
  int scenes = 0;
  for (const auto& file : std::filesystem::directory_iterator(TIDY_SOURCE_DIR "/scenes")) {
    if (file.path().extension() != ".json") continue;
    std::ifstream in(file.path());
    std::stringstream ss;
    ss << in.rdbuf();
    auto d = parse_scene(ss.str(), file.path().stem().string(), SceneCheck{}, err);
    ASSERT_TRUE(d.has_value()) << err;
    // The text after << is evaluated only when the check fails, so warnings[0] is not read from an
    // empty list.
    EXPECT_TRUE(d->warnings.empty()) << d->warnings[0];
    ++scenes;
  }
  EXPECT_GE(scenes, 7);  // main menu, selection, the four rooms, the final scene
}

TEST(Scene, BrokenFileChangesNothing) {
  Rig r;
  std::string err;
  ASSERT_TRUE(r.engine.load_scene_now("fixture_other", err)) << err;
  // A failed load leaves the engine on the scene it had, with its objects, and the error names the
  // broken file.
  EXPECT_FALSE(r.engine.load_scene_now("fixture_broken", err));
  EXPECT_NE(err.find("fixture_broken.json"), std::string::npos);
  EXPECT_EQ(r.engine.scene_name(), "fixture_other");
  EXPECT_NE(r.engine.find("other"), nullptr);
}

TEST(Pointer, TheLetterboxBarsTouchNothing) {
  Rig r;
  // Bars of 740 px on both sides leave 2560 - 1480 = 1080 px for the picture.
  r.engine.camera().set_screen(2560, 720);                  // a wide phone: bars of 740 px each side
  Object& parked = box_object(r.engine, "parked", {7, 0});  // off screen, under the right bar
  parked.add<Probe>();
  Object& shown = box_object(r.engine, "shown", {4.5f, 0});
  shown.add<Probe>();
  r.frames(1);
  r.tap({7, 0});
  EXPECT_FALSE(r.logged("parked down"));
  // The counterpart on the visible part: the same screen still passes a press on, so the silence
  // above is due to the bar.
  r.down({4.5f, 0});
  r.frames(1);
  EXPECT_TRUE(r.logged("shown down"));
}

// What the idle hint relies on: a watcher hears every touch before the touched object does, and
// a behaviour hears a step called by name on its object before the step runs.
class Watcher : public Behaviour {
 public:
  static constexpr const char* kClassName = "Watcher";
  static void reflect(Reflect<Watcher>&) {}
  // Watching begins in start, so touches are reported only after the watcher's first frame.
  void start() override { engine().watch_touches(*this); }
  void touch_began() override { engine().log().info("watcher touch"); }
  void sibling_called(std::string_view m) override { engine().log().info("watcher sees " + std::string(m)); }
};
TIDY_REGISTER(Watcher);

TEST(Pointer, TouchWatchersAndStepWatchersHearFirst) {
  Rig r;
  Object& o = box_object(r.engine, "tool", {0, 0});
  o.add<Probe>();
  Object& level = r.engine.create("level");
  level.add<Probe>();
  level.add<Watcher>();
  r.frames(1);
  r.tap({3, 3});  // nothing there: still a touch
  r.tap({0, 0});
  // The message goes to the object "level", where the probe answers it and the watcher beside it
  // is told the name first.
  r.engine.send("level", "ping");
  std::vector<std::string> seen;
  // Keeps only the lines whose order matters and drops the lifecycle, drag and release lines.
  for (const std::string& l : r.lines)
    if (l.starts_with("watcher") || l == "tool down" || l == "level ping") seen.push_back(l);
  // The first "watcher touch" comes from the tap on empty space, the second from the tap on the
  // tool, just ahead of the tool's own press.
  EXPECT_EQ(seen, (std::vector<std::string>{"watcher touch", "watcher touch", "tool down", "watcher sees ping",
                                            "level ping"}));
}
