// Autoplay: a QA player that finishes a room the way a child does, from what the screen shows.
//
// What it sees (ScreenView, taken after every frame): every drawn sprite, tiled sprite and text
// with its world rectangle, picture, tint and opacity, drawing order and scale; which of them
// lie wholly under a backdrop drawn above them; the hint arrow (recognised by its picture) and
// the point of its drawn tip. Over the last second of frames it sees what pulses (a scale or a
// colour that swings back and forth), what moves and what fades. It never reads a behaviour,
// a collider or any other state of the game; object names appear only in its reports.
//
// What it does, step after step:
// - The hint: the arrow's tip once the arrow is shown and has come to rest, then the middle of
//   what pulses (topmost first), then what came onto the screen with the last step (a tool that
//   flew in while the arrow shows only where it goes); the one tried least goes first. With no
//   hint it waits, as a child waits for one to appear; once every hint was tried in vain it
//   takes its hands off the screen for a few seconds and looks (the game may hint after a while
//   without a touch).
// - It presses there and moves the finger a little. When nothing follows the finger it goes
//   back and lets go: a tap. When something follows, it carries it, in finger-sized steps, to
//   what the screen suggests, in this order: what the arrow points at now (and a little past
//   its tip), where a thing was taken before, what came with the last step, what pulses, a
//   slot or outline of the same size, more of what reacted to it before, everything else drawn
//   nearest first, and last places all over the picture (a drop that took only past the tip or
//   only after such a search is named at the end of the run). There it holds still, then rubs over the drawn rectangle
//   (the held thing's whole body passing over it) for as long as something fades or changes, and lets go where nothing
//   more happens. A thing that jumps away from the finger has been taken into place.
// - A step counts when the screen changed: something appeared, went, faded, changed picture
//   or moved by more than the arrow's bob, other than the finger's own carrying.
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

namespace eng {

class Engine;
class PlayAds;

// One thing drawn on the screen.
struct SeenThing {
  ObjectId id;          // which drawn thing it is, from frame to frame
  std::string name;     // the object's name: for reports only
  std::string picture;  // the image; empty for a plain box or a text
  bool text = false;
  Rect rect{0, 0, 0, 0};  // the world rectangle it covers (a turned one: its bounding box)
  Vec2 scale{1, 1};       // the object's world scale (a pulse shows here)
  Color color{};          // tint and opacity
  int order = 0;
  bool backdrop = false;  // covers most of the view: a room, a close-up's background
  bool hidden = false;    // wholly under a backdrop drawn above it
  Vec2 centre() const { return rect.center(); }
  float width() const { return rect.x1 - rect.x0; }
  float height() const { return rect.y1 - rect.y0; }
  bool seen() const { return !hidden && color.a > 0.1f; }
};

struct SeenArrow {
  ObjectId id;
  Vec2 tip;  // the drawn tip, in world units
  Vec2 dir;  // the way it points (unit length)
};

// The screen in one frame, bottom first.
struct ScreenView {
  std::vector<SeenThing> things;
  Rect view{0, 0, 0, 0};  // the world rectangle the camera shows
  std::optional<SeenArrow> arrow;
  std::string scene;
  double time = 0;  // unscaled seconds since the autoplay started

  const SeenThing* find(ObjectId id) const;
  // The topmost backdrop seen (the room, or a close-up over it); null when there is none.
  ObjectId top_backdrop() const;
  // The topmost thing seen under p that is not a backdrop, skipping those in `skip`.
  const SeenThing* top_at(Vec2 p, const std::set<uint32_t>& skip = {}) const;
};

// What a child recognises: the hint arrow's picture and where its tip lies in that picture.
struct ArrowLook {
  std::string picture = "shared/arrow.svg";
  Vec2 tip{0.5f, 106.0f / 120.0f};  // fractions of the picture's width and height from its top left
};

ScreenView look_at_screen(Engine& engine, const ArrowLook& arrow);

// A place or a thing, told as a parent would: `the "bottle green" picture at the top left
// (object "g_bottle2" at (-4.13, 1.92))`.
std::string describe(const SeenThing& t, const Rect& view);
std::string describe_point(Vec2 p, const Rect& view);
// Pictures of one family look alike: "scene1/floordust2.svg" and "floordust.svg" give "floordust".
std::string look_of(const std::string& picture);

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

  // --- time and frames ---
  double now() const { return static_cast<double>(frames_) * step_; }
  bool over() const;
  bool frame();
  bool frames(int n);
  bool wait(double seconds);
  int frames_for(double seconds) const;
  const ScreenView& view() const { return past_.back(); }

  // --- what the last second showed ---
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
  // Waits (at most `max_seconds`) until nothing is on its way any more.
  void settle(double max_seconds);
  std::string what_is_on_screen() const;

  // --- the finger ---
  void down(Vec2 w);
  void move(Vec2 w);
  void up();
  Vec2 clamp_to_view(Vec2 w) const;
  // Moves the held finger to `to` in finger-sized steps; with `held`, stops early (false) when
  // that thing no longer follows.
  bool glide(Vec2 to, ObjectId held = {}, Vec2 offset = {});
  bool following(ObjectId held, Vec2 offset) const;

  // --- the actions ---
  Outcome use(const Hint& h);
  Outcome carry(const Hint& h, ObjectId held, const std::set<uint32_t>& with_it, const ScreenView& before,
                const std::set<uint32_t>& moving);
  // Where the held thing might go, best first; `home` is where it was taken from.
  std::vector<Target> targets(const SeenThing& held, const Rect& home, const std::set<uint32_t>& with_it,
                              const std::set<uint32_t>& peers) const;
  // Holds still on `t`, then rubs over it while anything reacts. 1: something reacted, 0: nothing,
  // -1: the held thing was taken or the run is over.
  // `lead`: where something reacted as the held thing was brought (worked there instead).
  int work_on(const Target& t, ObjectId held, const std::set<uint32_t>& with_it, std::optional<Rect> lead);
  bool close_advert();

  // Remembers a place that took a carried thing.
  void learn(const Rect& r);
  void say(const std::string& what);
  void note_step(const std::string& change, const std::set<uint32_t>& which = {});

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
