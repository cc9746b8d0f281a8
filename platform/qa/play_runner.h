// The play-script runner: drives an Engine through a parsed PlayScript at a fixed frame step.
//
// How it works:
// - The runner records every engine log line from the moment it is constructed (construct it
//   before the first scene loads, so those lines count). The engine prints each line itself
//   ("log: TEXT" / "error: TEXT"); the runner never prints them again.
// - `expect log` searches the recorded lines after the previous match (a cursor over every line
//   logged so far) and moves the cursor past the match; `expect no-log` checks the lines since
//   the previous match and leaves the cursor where it is. Both match the text of info and error
//   lines alike.
// - Pointer commands go the player's way: the world point becomes a screen point through the
//   camera and a PointerEvent (finger 0) is pushed into engine.input() before the frame, so the
//   engine's own hit test decides what is hit. One pointer at a time: `press` while one is held,
//   or `move`/`release` with none held, is a script error.
// - Time: `wait S` runs ceil(S / step - 1e-6) frames; `move X Y S` moves in max(1, that many)
//   steps, one a frame, ending exactly on (X, Y).
// - When the game asks to quit, no further frame runs: a command that needs frames after that
//   fails ("the game has quit"); expectations can still be checked.
// - The first command that fails ends the run; its message starts with "FILE:LINE: ".
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/qa/play_script.h"

namespace eng {

class Engine;
class Object;

// What the runner needs of the ads SDK (`ad close`, `expect ad banner ...`). A build without an
// ads SDK passes none, and those commands fail with "no ads SDK in this build".
class PlayAds {
 public:
  virtual ~PlayAds() = default;
  // Taps the close button of the full-screen ad on screen: called before a frame, it queues
  // what the tap needs (or closes at once); the runner then runs two frames, as for a tap.
  // False with a reason when no full-screen ad is shown.
  virtual bool close_fullscreen(std::string& error) = 0;
  // Whether the banner is on screen now; nullopt when there is no banner at all (which counts
  // as hidden).
  virtual std::optional<bool> banner_shown() = 0;
};

struct PlayOutcome {
  bool passed = false;
  std::string failure;  // "FILE:LINE: ..." when not passed
  int commands = 0;     // commands that completed
  int expects = 0;      // expectations that held
  uint64_t frames = 0;  // frames the script ran
};

class PlayRunner {
 public:
  // `step` is the fixed frame step in seconds (1 / fps).
  PlayRunner(Engine& engine, PlayScript script, double step, PlayAds* ads = nullptr);
  ~PlayRunner();
  PlayRunner(const PlayRunner&) = delete;
  PlayRunner& operator=(const PlayRunner&) = delete;

  // Runs one frame; by default engine.frame(step). A front end may wrap it (pacing a window).
  std::function<void()> run_frame;
  // Where `print` lines go; by default stdout.
  std::function<void(const std::string&)> print_line;

  // Runs the whole script once.
  PlayOutcome run();

  // Every log line recorded so far, in order.
  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& log_lines() const { return lines_; }

  // The `print NAME` line of an object, exactly as the command writes it.
  static std::string describe(const Object& o);

 private:
  bool execute(const PlayCommand& c);
  bool fail(const PlayCommand& c, const std::string& what);
  bool expect(const PlayCommand& c, bool held, const std::string& expected, const std::string& got);
  // False (and a failure) when the game has quit, so no frame can run for c.
  bool running(const PlayCommand& c);
  // Runs up to n frames, stopping quietly when the game quits on the way.
  void step(uint64_t n);
  // running(c), then step(n); nothing to check for n = 0.
  bool frames(const PlayCommand& c, uint64_t n);
  uint64_t frames_for(double seconds) const;
  void push_pointer(int type, float x, float y);
  Object* find_active(const PlayCommand& c, const char* what);
  bool run_scene(const PlayCommand& c);
  void move_steps(const PlayCommand& c);
  std::string recent_lines() const;

  Engine& engine_;
  PlayScript script_;
  double step_;
  PlayAds* ads_;
  int sink_ = 0;
  std::vector<Line> lines_;
  size_t cursor_ = 0;  // lines before this index were passed by a matched `expect log`
  bool held_ = false;
  float px_ = 0, py_ = 0;  // the pointer's world point
  PlayOutcome outcome_;
};

}  // namespace eng
