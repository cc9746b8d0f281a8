// The pause in the background: no time passes, no phase runs, nothing reaches the game but a
// release kept for later, every sound pauses and goes on; "game paused" / "game resumed" once.
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/qa/recorder.h"
#include "test_support.h"

using namespace eng;
using testing_support::Rig;

namespace {

// Sets and clears pause reasons on an engine and checks what stands still meanwhile: the clock,
// delayed calls, updates, input and sound. Ticker counts the callbacks that reach an object under
// the finger, while AudioBackend hands the engine an AudioProbe that notes the sound calls in
// order. The tests run frames before, during and after a pause and compare the counts, so the
// exact number of frames matters. The last test needs no engine and checks how focus changes are
// written to a play script.
class Ticker : public Behaviour {
 public:
  static constexpr const char* kClassName = "Ticker";
  static void reflect(Reflect<Ticker>& r) { r.method("ring", &Ticker::ring); }
  int updates = 0, rings = 0, downs = 0, ups = 0;
  // Half a second is 30 frames at 60 a second; the frame counts in the standstill test are built
  // around this delay.
  void start() override { invoke("ring", 0.5f); }
  void update() override { ++updates; }
  void ring() { ++rings; }
  void pointer_down() override { ++downs; }
  void pointer_up() override { ++ups; }
};
TIDY_REGISTER(Ticker);

// Notes the kind of each call without its arguments, so a test can compare the full sequence,
// unexpected stops and volume changes included.
class AudioProbe : public AudioOut {
 public:
  std::vector<std::string> calls;
  void play(uint64_t, const std::string&, float, bool, bool) override { calls.push_back("play"); }
  void stop(uint64_t) override { calls.push_back("stop"); }
  void set_volume(uint64_t, float) override { calls.push_back("volume"); }
  void set_paused(bool p) override { calls.push_back(p ? "pause" : "resume"); }
};

class AudioBackend : public Backend {
 public:
  AudioProbe out;
  int presents = 0;
  void poll(Engine&) override {}
  void present(Engine&) override { ++presents; }
  bool screenshot(Engine&, const std::string&, std::string&) override { return false; }
  // The probe stays a member of the back end, so this pointer is good only as long as the back end
  // lives.
  AudioOut* audio_out() override { return &out; }
};

// The object is left where it is created, and the tests press at {0, 0} to hit its box.
Object& ticker_box(Engine& e) {
  Object& o = e.create("ticker");
  o.sprite = Sprite{};
  o.sprite->size = {1, 1};
  o.add_box();
  o.add<Ticker>();
  return o;
}

}  // namespace

TEST(Pause, ReasonsAddUpAndLogOnceEachWay) {
  struct Step {
    PauseReason reason;
    bool on;
    bool paused_after;
  };
  // Reasons are flags, not counts: Minimised is set twice, yet one clear ends it. Clearing
  // Unfocused while Minimised is still on keeps the pause, and clearing Hidden, which was never
  // set, changes nothing.
  const std::vector<Step> steps = {
      {PauseReason::Unfocused, true, true},   {PauseReason::Minimised, true, true},
      {PauseReason::Minimised, true, true},   {PauseReason::Unfocused, false, true},
      {PauseReason::Minimised, false, false}, {PauseReason::Hidden, false, false},
      {PauseReason::Background, true, true},  {PauseReason::Background, false, false},
  };
  Rig r;
  std::vector<bool> changes;
  r.engine.pause().on_change = [&](bool p) { changes.push_back(p); };
  for (size_t i = 0; i < steps.size(); ++i) {
    r.engine.pause().set(steps[i].reason, steps[i].on);
    EXPECT_EQ(r.engine.paused(), steps[i].paused_after) << "step " << i;
  }
  // Eight steps give four lines, because only the first reason on and the last one off change the
  // state.
  EXPECT_EQ(r.lines, (std::vector<std::string>{"game paused", "game resumed", "game paused", "game resumed"}));
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

TEST(Pause, TheGameStandsStillAndGoesOnWhereItWas) {
  Rig r;
  Object& o = ticker_box(r.engine);
  auto* t = o.get<Ticker>();
  r.frames(10);
  const double game = r.engine.time_precise(), real = r.engine.real_time();
  const int updates = t->updates;
  r.engine.pause().set(PauseReason::Background, true);
  r.frames(120);  // two seconds in the background
  EXPECT_EQ(r.engine.time_precise(), game);
  EXPECT_EQ(r.engine.real_time(), real);
  EXPECT_EQ(r.engine.delta_time(), 0.0f);
  EXPECT_EQ(t->updates, updates);
  EXPECT_EQ(t->rings, 0);
  r.engine.pause().set(PauseReason::Background, false);
  r.frames(19);  // 10 + 19 frames: not yet half a second of game time
  EXPECT_EQ(t->rings, 0);
  // Now 31 frames of game time, just past the 30 that the delay takes. Had the 120 paused frames
  // counted, the ring would have come long before.
  r.frames(2);
  EXPECT_EQ(t->rings, 1);
  EXPECT_EQ(t->updates, updates + 21);
}

TEST(Pause, NothingReachesTheGameButAReleaseKeptForLater) {
  Rig r;
  ticker_box(r.engine);
  auto* t = r.engine.find("ticker")->get<Ticker>();
  r.frames(1);
  r.down({0, 0});
  r.frames(1);
  ASSERT_EQ(t->downs, 1);
  r.engine.pause().set(PauseReason::Minimised, true);
  r.up({0, 0});  // the finger is lifted in the background
  r.frames(1);
  // This press and its release both happen during the pause, unlike the release above, which ends
  // a press the game has already seen.
  r.down({0, 0});
  r.engine.input().push_back_key(true);
  r.frames(1);
  r.up({0, 0});
  r.frames(1);
  EXPECT_EQ(t->ups, 0);
  EXPECT_EQ(t->downs, 1);
  r.engine.pause().set(PauseReason::Minimised, false);
  r.frames(1);
  // Two releases were made in the background but one arrives: the other belongs to a press that
  // the game never got.
  EXPECT_EQ(t->ups, 1) << "the held finger lets go once the game goes on";
  EXPECT_EQ(t->downs, 1) << "a press in the background reaches nothing";
  EXPECT_FALSE(r.engine.input().back_down());
  // A new tap must count again, which shows that the kept release left no finger stuck.
  r.tap({0, 0});
  EXPECT_EQ(t->downs, 2);
}

TEST(Pause, SoundsPauseWhereTheyAreAndGoOn) {
  Rig r;
  AudioBackend backend;
  r.engine.set_backend(&backend);
  Object& o = r.engine.create("effect");
  o.audio = std::make_unique<AudioSource>();
  o.audio->clip = "click.ogg";  // about 0.1 s long
  o.audio->bind(&r.engine.audio(), r.engine.world().next_serial());
  o.audio->play();
  r.frames(1);
  r.engine.pause().set(PauseReason::Hidden, true);
  // A second of paused frames, about ten times the clip's length, so a clock that ran on would
  // have ended the sound.
  r.frames(60);
  EXPECT_TRUE(o.audio->is_playing()) << "its clock stands still too";
  // One frame before the pause and 60 during it.
  EXPECT_EQ(backend.presents, 61) << "a paused frame still ends with the back end's present";
  r.engine.pause().set(PauseReason::Hidden, false);
  r.frames(30);
  EXPECT_FALSE(o.audio->is_playing());
  // The source ends by its own clock, so no "stop" is expected in the list.
  EXPECT_EQ(backend.out.calls, (std::vector<std::string>{"play", "pause", "resume"}));
  // The back end is declared after the rig and so destroyed before it; detaching it keeps the
  // engine from holding a dangling pointer.
  r.engine.set_backend(nullptr);
}

TEST(Pause, ARecordingWritesFocusOffAndOnBeforeTheFramesInput) {
  std::string text;
  PlayScriptWriter w([&](const std::string& s) { text += s; });
  RecordedFrame off;
  off.focus = false;
  off.pointers.push_back({PointerEvent::Down, 0, {1, 2}});
  w.add(3, off);
  RecordedFrame on;
  on.focus = true;
  w.add(10, on);
  w.finish(12);
  // Compares only what comes before the first '#'; if there is none, find gives npos and substr
  // takes the whole text.
  EXPECT_EQ(text.substr(0, text.find('#')), "frames 2\nfocus off\npress-at 1 2\nframes 6\nfocus on\nframes 2\n");
}
