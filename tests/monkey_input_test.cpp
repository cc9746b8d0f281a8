// The monkey player: deterministic by seed, exactly as long as asked, on screen, more fingers
// only with multi-touch, every kind of step, and it stops when the game quits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/qa/monkey.h"
#include "platform/qa/play_runner.h"

namespace {

using namespace eng;

// Plays the monkey against a real engine on a headless back end and checks the steps, pointer
// events and statistics it leaves behind. Each play() call builds its own engine, back end and
// monkey from a Setup, so two runs share only what the Setup points to, and the tests compare or
// search the MonkeyRun it returns. The monkey advances the game through the run_frame callback,
// which copies the queued pointer events before the engine consumes them. The ad fake counts
// successful closes, so a test can tell that the monkey really reached the ads.
struct FakeAds : PlayAds {
  bool fullscreen = false;
  int closes = 0;
  bool close_fullscreen(std::string& error) override {
    if (!fullscreen) {
      error = "no full-screen ad is shown";
      return false;
    }
    ++closes;
    return true;  // stays up: every close attempt can succeed
  }
  std::optional<bool> banner_shown() override { return std::nullopt; }
};

struct MonkeyRun {
  std::vector<std::string> steps, log;
  std::vector<PointerEvent> events;
  MonkeyStats stats;
  int screen_w = 0, screen_h = 0;
};

struct Setup {
  uint64_t seed = 1;
  double seconds = 30;
  bool multitouch = true;
  PlayAds* ads = nullptr;
  std::function<void(Engine&, uint64_t)> before_frame;  // with the number of frames run so far
};

MonkeyRun play(const Setup& s) {
  MonkeyRun run;
  Engine engine(EngineConfig{TIDY_SOURCE_DIR, "", {TIDY_SOURCE_DIR "/tests/fixtures/scenes"}, 1, true});
  engine.log().set_stdout(false);
  // The sink holds a reference to run, which is declared before the engine and so is still there
  // while the engine is destroyed.
  engine.log().add_sink(
      [&](LogLevel l, const std::string& t) { run.log.push_back((l == LogLevel::Error ? "error: " : "") + t); });
  HeadlessBackend backend(1.0 / 60, 1000, 700);
  engine.set_backend(&backend);
  std::string error;
  if (!engine.load_scene_now("drag_fixture", error)) {
    ADD_FAILURE() << error;
    return run;
  }
  engine.input().set_multitouch(s.multitouch);
  // This frame runs outside run_frame, so it is not in n and its input is not in run.events.
  engine.frame(1.0 / 60);
  Monkey monkey(engine, s.seed, 1.0 / 60, s.ads);
  uint64_t n = 0;
  monkey.run_frame = [&] {
    if (s.before_frame) s.before_frame(engine, n);
    // Look at what the monkey queued and put it back.
    for (const PointerEvent& e : engine.input().begin_frame()) {
      run.events.push_back(e);
      // Without this push the frame below would find the queue already read and the game would see
      // no touch.
      engine.input().push(e);
    }
    engine.frame(1.0 / 60);
    // Counted after the frame, so before_frame gets 0 ahead of the first one.
    ++n;
  };
  monkey.on_step = [&](const std::string& line) { run.steps.push_back(line); };
  run.stats = monkey.run(s.seconds);
  run.screen_w = engine.camera().screen_w();
  run.screen_h = engine.camera().screen_h();
  return run;
}

TEST(MonkeyInput, TheSameSeedPlaysTheSameGame) {
  const MonkeyRun a = play({.seed = 7}), b = play({.seed = 7}), c = play({.seed = 8});
  ASSERT_FALSE(a.steps.empty());
  EXPECT_EQ(a.steps, b.steps);
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(a.events.size(), b.events.size());
  // Without a differing seed, a monkey that ignored its seed would pass the equalities above.
  EXPECT_NE(a.steps, c.steps);
}

TEST(MonkeyInput, PlaysExactlyTheTimeAskedFor) {
  struct Case {
    double seconds;
    uint64_t frames;
  };
  // At 60 frames a second 0.5 s is 30 frames, and 7.01 s is 420.6, for which 421 are expected: the
  // fraction is not cut off.
  for (const Case& c : {Case{10, 600}, Case{0.5, 30}, Case{1.0 / 60, 1}, Case{7.01, 421}}) {
    const MonkeyRun r = play({.seconds = c.seconds});
    EXPECT_EQ(r.stats.frames, c.frames) << c.seconds << " s";
    EXPECT_FALSE(r.stats.quit);
    EXPECT_EQ(r.stats.scenes, std::vector<std::string>{"drag_fixture"});
  }
}

TEST(MonkeyInput, FingersStayOnScreenAndMoreThanOneNeedMultiTouch) {
  for (bool multi : {true, false}) {
    SCOPED_TRACE(multi ? "multi-touch on" : "multi-touch off");
    const MonkeyRun r = play({.seed = 3, .seconds = 120, .multitouch = multi});
    int others = 0, palm = 0;
    for (const PointerEvent& e : r.events) {
      EXPECT_GE(e.x, 0);
      EXPECT_GE(e.y, 0);
      EXPECT_LT(e.x, r.screen_w);
      EXPECT_LT(e.y, r.screen_h);
      EXPECT_TRUE(e.finger >= 0 && e.finger < Monkey::kFingers) << e.finger;
      others += e.finger != 0;
      // Finger 1 counts in others only, finger 2 and up in both, so palm above 0 asks for more
      // than a second finger.
      palm += e.finger >= 2;
    }
    if (multi) {
      EXPECT_GT(others, 0);
      EXPECT_GT(palm, 0);
    } else {
      EXPECT_EQ(others, 0);
    }
  }
}

TEST(MonkeyInput, EveryKindOfStepComes) {
  FakeAds ads;
  // With the ad up, each close attempt succeeds and raises closes, which is checked after the run.
  ads.fullscreen = true;
  const MonkeyRun r = play({.seed = 11, .seconds = 300, .ads = &ads});
  const char* kinds[] = {": tap \"",   ": tap at",   ": hold ",    ": drag ", ": two fingers: ", " quick taps on ",
                         ": back key", ": network ", ": ad close", ": idle ", ": palm: ",        ": flick "};
  for (const char* kind : kinds) {
    bool seen = false;
    for (const std::string& s : r.steps) seen = seen || s.find(kind) != std::string::npos;
    EXPECT_TRUE(seen) << "no step with \"" << kind << "\"";
  }
  EXPECT_GT(ads.closes, 0);
  // A drag picks up what the fixture lets a finger drag.
  bool dragged = false;
  for (const std::string& s : r.steps) dragged = dragged || s.find("drag \"block\"") != std::string::npos;
  EXPECT_TRUE(dragged);
}

TEST(MonkeyInput, StopsWhenTheGameQuits) {
  const MonkeyRun r = play({.seconds = 60, .before_frame = [](Engine& e, uint64_t n) {
                              // The hook runs before the engine's frame, so n == 99 quits within
                              // the hundredth frame, which still completes: 100 frames, not the
                              // 3600 of a full 60 s.
                              if (n == 99) e.app().quit();
                            }});
  EXPECT_TRUE(r.stats.quit);
  EXPECT_EQ(r.stats.frames, 100u);
}

}  // namespace
