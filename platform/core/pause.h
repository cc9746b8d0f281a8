// The game's pause in the background. While the window is minimised, hidden or out of focus, or
// the app is in the background (the OS says so, or a play script's `focus off`), the game
// stands still: no game or real time passes, nothing reaches the game's input, every sound is
// paused and nothing is drawn. When the last reason goes, it goes on where it stood.
//
// One home for the state: back ends (the SDL window's events, the web build's
// visibilitychange) and play scripts call set(); the engine reads paused() at each frame.
// The first reason logs "game paused", the last one gone "game resumed"; on_change runs at once
// (the engine pauses and resumes the sound there), so a tab going hidden between two frames
// falls silent before the next one.
#pragma once
#include <cstdint>
#include <functional>

namespace eng {

class Log;

enum class PauseReason : uint8_t {
  Minimised = 1,   // the window is minimised
  Hidden = 2,      // the window or the browser tab is hidden
  Unfocused = 4,   // the window lost the keyboard focus
  Background = 8,  // the app went to the background (mobile OS; a play script's `focus off`)
};

class Pause {
 public:
  explicit Pause(Log& log) : log_(log) {}

  // Sets or clears one reason.
  void set(PauseReason reason, bool on);
  bool paused() const { return reasons_ != 0; }
  bool holds(PauseReason reason) const { return (reasons_ & static_cast<uint8_t>(reason)) != 0; }

  // Called with true when the game pauses and with false when it goes on.
  std::function<void(bool paused)> on_change;

 private:
  Log& log_;
  uint8_t reasons_ = 0;
};

}  // namespace eng
