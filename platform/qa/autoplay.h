// Autoplay: a QA player that finishes a room the way a child does, from what the screen shows
// (autoplay_screen.h says what it sees).
//
// What it does, step after step:
// - The hint: the arrow's tip once the arrow is shown and has come to rest, then the middle of
//   what pulses (topmost first), then what came onto the screen with the last step (a tool that
//   flew in while the arrow shows only where it goes); the one tried least goes first, one
//   tried every way only once all were. With no
//   hint it waits, as a child waits for one to appear; once every hint was tried in vain it
//   takes its hands off the screen for a few seconds and looks (the game may hint after a while
//   without a touch).
// - It presses there and moves the finger a little. When nothing follows the finger it goes
//   back and lets go: a tap. When something follows, it carries it, in finger-sized steps, to
//   what the screen suggests, in this order: what the arrow points at now (and a little past
//   its tip), where a thing was taken before on the same picture (a close-up that comes or
//   goes wipes that memory), what came with the last step, what pulses, a slot or outline of
//   the same size, more of what reacted to it before, everything else drawn nearest first, and
//   last places all over the picture (a drop that took only past the tip or only after such a
//   search is named at the end of the run). There it holds still, then rubs over the drawn
//   rectangle (the held thing's whole body passing over it) for as long as something fades or
//   changes, and lets go where nothing more happens. A thing that jumps away from the finger
//   has been taken into place.
// - A step counts when the screen changed: something appeared, went, faded, changed picture
//   or moved by more than the arrow's bob, other than the finger's own carrying and the arrow
//   itself (a hint, not an answer: an idle hint brings it and takes it away at a touch).
// - A full-screen advert is closed as a parent would (through the PlayAds hook).
//
// It ends when a room has been finished (a scene named in `rooms` was entered and then left),
// when the game quits, when `seconds` have been played, or when it is stuck: no step counted
// for `stuck_seconds` in a row. Then `stuck` tells what it saw and did, as a parent would
// describe it ("the arrow pointed at the blue bottle on the shelf; pressing there did nothing
// for 10 s"), naming the objects in brackets for whoever mends it.
//
// Time is unscaled: frames at the fixed step. Deterministic: the same seed, game and frame step
// give the same steps; its random numbers are its own.
//
// Its files: autoplay_screen.h (what it sees in one frame), autoplay.cpp (the run and its
// frames), autoplay_decide.cpp (what the last second showed, which hint to follow, where a held
// thing might go), autoplay_finger.cpp (pressing, carrying and rubbing), autoplay_report.cpp
// (the lines it says and the verdict); autoplay_measures.h holds a child's measures.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"
#include "platform/qa/autoplay_screen.h"

namespace eng {

class Engine;
class PlayAds;

struct AutoplaySettings {
  ArrowLook arrow;
  std::vector<std::string> rooms;  // scene names of the rooms; finished when one is left
  double seconds = 480;            // the whole run's bound
  double stuck_seconds = 10;       // no step counted for this long: stuck
};

struct AutoplayResult {
  bool finished = false;
  bool quit = false;               // the game asked to quit
  std::string room;                // the room entered (empty when none was)
  std::string left_for;            // the scene the finished room led to
  std::string stuck;               // when not finished: what it saw and did
  int steps = 0;                   // steps that counted
  std::vector<std::string> notes;  // faults worked round (a press that needed to miss the tip)
  uint64_t frames = 0;
};

class Autoplay {
 public:
  // `step` is the fixed frame step in seconds; `ads` may be null (no advert is closed then).
  Autoplay(Engine& engine, uint64_t seed, double step, PlayAds* ads, AutoplaySettings settings);

  // Runs one frame; by default engine.frame(step). A front end may wrap it.
  std::function<void()> run_frame;
  // One line per action ("12.50 s kitchen: press the arrow's tip ...").
  std::function<void(const std::string&)> on_step;

  AutoplayResult run();

 private:
  enum class Outcome { Progress, Nothing, Over };
  struct Hint {
    std::string key;   // stays the same while the hint does
    std::string what;  // "the arrow pointed at ..." / "... pulsed"
    Vec2 at;
    Vec2 along{};  // the arrow's way, for an arrow's hint
  };
  struct Target {
    std::string key;
    std::string what;
    Rect rect;
    std::string picture;    // when it is a drawn thing
    bool past_tip = false;  // a little past the arrow's tip
    bool blind = false;     // nothing on screen suggests it: only a search finds it
  };

  // --- the run and its frames (autoplay.cpp) ---
  double now() const { return static_cast<double>(frames_) * step_; }
  bool over() const;
  bool frame();
  bool frames(int n);
  bool wait(double seconds);
  int frames_for(double seconds) const;
  const ScreenView& view() const { return past_.back(); }
  // Waits (at most `max_seconds`) until nothing is on its way any more.
  void settle(double max_seconds);
  bool close_advert();
  // Remembers a place that took a carried thing.
  void learn(const Rect& r);

  // --- what the last second showed, and what to do about it (autoplay_decide.cpp) ---
  bool pulses(const SeenThing& t) const;
  bool flickers(ObjectId id) const;
  std::optional<SeenArrow> resting_arrow() const;
  std::vector<Hint> hints() const;
  // What changed from `a` to `b` that a child would notice, ignoring `ignore`; empty if nothing.
  // `which` receives the things that changed.
  std::string changes(const ScreenView& a, const ScreenView& b, const std::set<uint32_t>& ignore,
                      std::set<uint32_t>* which = nullptr) const;
  std::set<uint32_t> peers_of(const SeenThing& held) const;
  std::set<uint32_t> on_their_way() const;
  bool busy() const;
  // Where the held thing might go, best first; `home` is where it was taken from.
  std::vector<Target> targets(const SeenThing& held, const Rect& home, const std::set<uint32_t>& with_it,
                              const std::set<uint32_t>& peers) const;

  // --- the finger: pressing, carrying, rubbing (autoplay_finger.cpp) ---
  void down(Vec2 w);
  void move(Vec2 w);
  void up();
  Vec2 clamp_to_view(Vec2 w) const;
  // Moves the held finger to `to` in finger-sized steps; with `held`, stops early (false) when
  // that thing no longer follows.
  bool glide(Vec2 to, ObjectId held = {}, Vec2 offset = {});
  bool following(ObjectId held, Vec2 offset) const;
  Outcome use(const Hint& h);
  Outcome carry(const Hint& h, ObjectId held, const std::set<uint32_t>& with_it, const ScreenView& before,
                const std::set<uint32_t>& moving);
  // Holds still on `t`, then rubs over it while anything reacts. 1: something reacted, 0: nothing,
  // -1: the held thing was taken or the run is over.
  // `lead`: where something reacted as the held thing was brought (worked there instead).
  int work_on(const Target& t, ObjectId held, const std::set<uint32_t>& with_it, std::optional<Rect> lead);

  // --- what it says (autoplay_report.cpp) ---
  std::string what_is_on_screen() const;
  void say(const std::string& what);
  // A step counted: says so, with any fault it had to work round.
  void note_step(const std::string& change, const std::set<uint32_t>& which = {});
  // With TIDY_AUTOPLAY_DUMP set, one line per thing seen.
  void dump_screen();
  // The run is over: the last step said, and `stuck` told as a parent would.
  void tell_the_end();

  Engine& engine_;
  double step_;
  PlayAds* ads_;
  AutoplaySettings settings_;
  std::mt19937_64 rng_;
  std::deque<ScreenView> past_;  // the last second of frames, newest last
  uint64_t frames_ = 0;
  bool held_ = false;
  Vec2 finger_{};
  double last_step_ = 0;  // when the last step counted (or the run began)
  std::string last_done_;
  std::set<std::string> tried_;                // targets tried since the last step
  std::vector<std::string> tried_what_;        // ... as a parent would name them
  std::map<std::string, std::string> failed_;  // per hint: what its last try did
  std::set<std::string> worked_;               // looks of things that reacted to a held one
  std::vector<Rect> learned_;                  // places that took a carried thing
  std::map<uint32_t, double> came_at_;         // when each thing last appeared or moved
  std::set<uint32_t> fresh_;                   // what changed with the last step
  std::set<std::string> spent_;                // hints tried every way since the last step
  std::map<std::string, int> attempts_;        // per hint: presses since the last step
  bool nudged_ = false;                        // this press landed past the arrow's tip
  bool looked_ = false;                        // hands were off the screen since the last step
  std::string blind_;                          // this carry went to a place found by search
  bool past_tip_ = false;                      // this carry let go past the arrow's tip
  AutoplayResult result_;
};

}  // namespace eng
