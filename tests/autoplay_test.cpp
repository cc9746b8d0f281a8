// The autoplay on a small room of its own (tests/fixtures/scenes/autoplay_fixture.json): it must
// finish the room from what is drawn, and when the room cannot be finished it must stop and say
// what it saw. The rooms of the game are played by ./test.sh (autoplay.* tests).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/drag_follow.h"
#include "platform/core/engine.h"
#include "platform/qa/autoplay.h"
#include "test_support.h"

namespace {

// Also an inactive object.
eng::Object* any_named(eng::Engine& e, const std::string& name) {
  for (eng::Object* o : e.world().objects())
    if (o->name() == name) return o;
  return nullptr;
}

bool inside(const eng::Object& area, eng::Vec3 p) {
  const eng::Vec3 c = area.position();
  const eng::Vec2 s = area.sprite->size;
  return p.x > c.x - s.x / 2 && p.x < c.x + s.x / 2 && p.y > c.y - s.y / 2 && p.y < c.y + s.y / 2;
}

// The room's script: the box, the toy, the mud, the next button, each shown by the arrow.
class AutoplayFixtureRoom : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "AutoplayFixtureRoom";
  static void reflect(eng::Reflect<AutoplayFixtureRoom>& r) {
    r.method("open_box", &AutoplayFixtureRoom::open_box);
    r.method("next", &AutoplayFixtureRoom::next);
  }
  // kHintAtTouch: while the sponge waits, the arrow goes at every touch and comes back 4 s
  // later, as the rooms' idle hint does.
  enum Mode { kWorks, kBoxUntouchable, kNoHint, kHintAtTouch };
  int mode = kWorks;

  void start() override;
  void update() override;
  void touch_began() override;
  void open_box();
  void placed();
  void cleaned();
  void next() { engine().load_scene("engine_fixture"); }

 private:
  void point_at(float x, float y) { find("arrow")->set_position({x, y, 0}); }
  bool sponge_waits() { return find("sponge") && !find("next"); }
  float hint_in_ = 0;  // seconds until the arrow comes back
};

// The toy: goes into the basket when let go over it, else back home.
class FixtureCarry : public mech::DragFollow {
 public:
  static constexpr const char* kClassName = "FixtureCarry";
  static void reflect(eng::Reflect<FixtureCarry>&) {}
  eng::Vec3 home{};
  void start() override { home = object().position(); }
  void on_release() override {
    if (inside(*find("basket"), object().position())) {
      object().remove<FixtureCarry>();
      object().set_active(false);
      static_cast<AutoplayFixtureRoom*>(find("Room")->get<AutoplayFixtureRoom>())->placed();
    } else {
      object().set_position(home);
    }
  }
};

// The sponge: the mud fades while the sponge is held over it.
class FixtureRub : public mech::DragFollow {
 public:
  static constexpr const char* kClassName = "FixtureRub";
  static void reflect(eng::Reflect<FixtureRub>&) {}
  eng::Vec3 home{};
  void start() override { home = object().position(); }
  void reach_targets() override {
    eng::Object* mud = find("mud");
    if (!mud || !inside(*mud, object().position())) return;
    mud->sprite->color.a -= engine().delta_time();
    if (mud->sprite->color.a > 0) return;
    mud->set_active(false);
    static_cast<AutoplayFixtureRoom*>(find("Room")->get<AutoplayFixtureRoom>())->cleaned();
  }
  void on_release() override { object().set_position(home); }
};

void AutoplayFixtureRoom::start() {
  if (mode == kBoxUntouchable) find("box")->remove_box();
  if (mode == kNoHint) find("arrow")->sprite->color.a = 0;
  if (mode == kHintAtTouch) engine().watch_touches(*this);
}

void AutoplayFixtureRoom::touch_began() {
  if (!sponge_waits()) return;
  find("arrow")->sprite->color.a = 0;
  hint_in_ = 4;
}

void AutoplayFixtureRoom::update() {
  if (hint_in_ <= 0) return;
  // The countdown runs only while no finger is down, as an idle hint's does.
  if (engine().is_pressed(*find("sponge"))) return;
  hint_in_ -= engine().delta_time();
  if (hint_in_ <= 0 && sponge_waits()) find("arrow")->sprite->color.a = 1;
}

void AutoplayFixtureRoom::open_box() {
  find("box")->set_active(false);
  eng::Object* toy = any_named(engine(), "toy");
  toy->set_active(true);
  toy->add<FixtureCarry>();
  engine().tweens().scale_to(*toy, {{"x", 1.1}, {"y", 1.1}, {"time", 0.5}, {"looptype", "pingPong"}});
  point_at(2.5, -1.4);
}

void AutoplayFixtureRoom::placed() {
  any_named(engine(), "mud")->set_active(true);
  eng::Object* sponge = any_named(engine(), "sponge");
  sponge->set_active(true);
  sponge->add<FixtureRub>();
  point_at(-3.5, 2.3);
}

void AutoplayFixtureRoom::cleaned() {
  any_named(engine(), "next")->set_active(true);
  point_at(3.8, -1.8);
  hint_in_ = 0;
  find("arrow")->sprite->color.a = mode == kNoHint ? 0 : 1;
}

TIDY_REGISTER(AutoplayFixtureRoom);
TIDY_REGISTER(FixtureCarry);
TIDY_REGISTER(FixtureRub);

struct Played {
  eng::AutoplayResult result;
  std::vector<std::string> steps;
};

Played play_fixture(int mode, uint64_t seed = 1) {
  testing_support::Rig rig;
  std::string error;
  EXPECT_TRUE(rig.engine.load_scene_now("autoplay_fixture", error)) << error;
  static_cast<AutoplayFixtureRoom*>(rig.engine.find("Room")->get<AutoplayFixtureRoom>())->mode = mode;
  rig.frames(1);
  eng::AutoplaySettings settings;
  settings.rooms = {"autoplay_fixture"};
  settings.seconds = 120;
  eng::Autoplay player(rig.engine, seed, 1.0 / 60, nullptr, settings);
  Played p;
  player.on_step = [&](const std::string& line) { p.steps.push_back(line); };
  p.result = player.run();
  return p;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(Autoplay, FinishesARoomFromWhatIsDrawn) {
  const Played p = play_fixture(AutoplayFixtureRoom::kWorks);
  EXPECT_TRUE(p.result.finished) << p.result.stuck << "\n" << joined(p.steps);
  EXPECT_EQ(p.result.room, "autoplay_fixture");
  EXPECT_EQ(p.result.left_for, "engine_fixture");
  // The box, the toy, the mud and the next button: at least one step each.
  EXPECT_GE(p.result.steps, 4) << joined(p.steps);
  EXPECT_TRUE(p.result.stuck.empty()) << p.result.stuck;
}

// The arrow that goes at a touch and comes back is a hint, not an answer: counting its going as
// a step made the player carry the sponge to the same wrong place again and again.
TEST(Autoplay, AnArrowGoingAtATouchIsNoStep) {
  const Played p = play_fixture(AutoplayFixtureRoom::kHintAtTouch);
  EXPECT_TRUE(p.result.finished) << p.result.stuck << "\n" << joined(p.steps);
  for (const std::string& line : p.steps) {
    if (line.find(" done: ") != std::string::npos) {
      EXPECT_EQ(line.find("\"arrow\" picture"), std::string::npos) << line;
    }
  }
}

TEST(Autoplay, SameSeedSameSteps) {
  const Played a = play_fixture(AutoplayFixtureRoom::kWorks, 7), b = play_fixture(AutoplayFixtureRoom::kWorks, 7);
  EXPECT_EQ(a.steps, b.steps);
  EXPECT_EQ(a.result.frames, b.result.frames);
}

TEST(Autoplay, StopsAndSaysWhatItSawWhenStuck) {
  struct Case {
    int mode;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {AutoplayFixtureRoom::kBoxUntouchable,
       {"the room \"autoplay_fixture\", step 1 (the first)",
        "the arrow pointed at the \"panel\" picture at the left (object \"box\"", "pressing there did nothing for"}},
      {AutoplayFixtureRoom::kNoHint,
       {"step 1 (the first)", "nothing pointed or pulsed for 10 s", "the screen showed the \"panel\" picture"}},
  };
  for (const Case& c : cases) {
    const Played p = play_fixture(c.mode);
    EXPECT_FALSE(p.result.finished) << c.mode;
    for (const std::string& s : c.says)
      EXPECT_NE(p.result.stuck.find(s), std::string::npos) << "mode " << c.mode << ": " << p.result.stuck;
    // Stuck is said soon, not at the end of the run's time.
    EXPECT_LT(static_cast<double>(p.result.frames) / 60, 40.0) << p.result.stuck;
  }
}

}  // namespace
