// Monkey input: a random player for robustness runs. It plays the game the way a small child
// does: taps everything, holds, drags tools and toys towards other things or nowhere, flicks
// them across the screen, puts a second finger down while the first one drags or a whole palm
// on the screen, presses back in the middle of it all, loses the network and closes adverts.
//
// How it works:
// - Each step picks one action (a table of weights in monkey.cpp), writes one line describing
//   it through on_step, and plays it over one or more frames.
// - Input goes the player's way, exactly as play scripts do: a world point becomes a screen
//   point through the camera and a PointerEvent is pushed into engine.input() before the frame,
//   so the engine's own hit test decides what is hit. `ad close` goes through the PlayAds hook.
// - Targets: "touchable" objects are the active ones with an enabled collider whose point is on
//   screen; drag goals are touchables, other drawn objects on screen, or random points of the
//   view. Points never leave the screen.
// - More than one finger (up to kFingers) only while the game has multi-touch on
//   (engine.input().multitouch()).
// - Time: `seconds` are unscaled: frames at the fixed step, as play-script waits count them, so
//   a paused game (time scale 0) still ends the run.
// - Deterministic: the same seed, game and frame step give the same steps and the same log. The
//   monkey's random numbers are its own; the game's stay untouched.
#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class Engine;
class Object;
class PlayAds;

struct MonkeyStats {
  uint64_t steps = 0;               // actions begun
  uint64_t frames = 0;              // frames run
  std::vector<std::string> scenes;  // every scene seen loaded, in the order first seen
  bool quit = false;                // the game asked to quit (the run ended there)
};

class Monkey {
 public:
  static constexpr int kFingers = 5;  // a palm
  // `step` is the fixed frame step in seconds; `ads` may be null (no ad closes then).
  Monkey(Engine& engine, uint64_t seed, double step, PlayAds* ads = nullptr);

  // Runs one frame; by default engine.frame(step). A front end may wrap it.
  std::function<void()> run_frame;
  // Receives one line per step, before the step plays ("12.5 s: drag \"vacume\" to ...").
  std::function<void(const std::string&)> on_step;

  // Plays for `seconds` of unscaled time, or until the game asks to quit.
  const MonkeyStats& run(double seconds);
  const MonkeyStats& stats() const { return stats_; }

 private:
  struct Finger {
    bool held = false;
    Vec2 at{};
  };

  // --- time ---
  bool out_of_time() const;
  // Runs one frame unless the run is over; false when it is.
  bool frame();
  bool frames(uint64_t n);
  bool wait(double seconds);

  // --- random choices ---
  float uniform(float lo, float hi);
  int pick(int n);  // 0 .. n-1
  bool chance(float p);

  // --- what is on screen ---
  bool on_screen(Vec2 w) const;
  Vec2 clamp_to_screen(Vec2 w) const;
  Vec2 random_point();
  std::vector<Object*> touchables() const;
  // A point on a random touchable (its position, or somewhere inside its collider); false when
  // nothing on screen can be touched. `name` receives the object's name.
  bool touchable_point(Vec2& at, std::string& name);
  // A drag goal: another object's position or a random point; `what` says which.
  Vec2 goal(std::string& what);

  // --- input, as a finger gives it ---
  void down(int finger, Vec2 w);
  void move(int finger, Vec2 w);
  void up(int finger);
  void back_key();
  void release_all();

  // --- the actions ---
  void tap_object();
  void tap_point();
  void hold();
  void drag();
  void two_finger_drag();
  void palm();
  void flick();
  void rapid_taps();
  void press_back();
  void switch_network();
  void network_step();  // switch_network, then a frame
  void close_ad();
  void idle();
  // Moves finger 0 (and finger 1 when `second`) towards their goals over `seconds`, with the
  // small shake of a child's hand; may press back or switch the network on the way.
  void glide(Vec2 to0, Vec2 to1, bool second, double seconds);

  void say(const std::string& what);
  void note_scene();

  Engine& engine_;
  double step_;
  PlayAds* ads_;
  std::mt19937_64 rng_;
  Finger fingers_[kFingers];
  uint64_t budget_ = 0;  // frames this run may take
  MonkeyStats stats_;
};

}  // namespace eng
