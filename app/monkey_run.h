// tidyhome --monkey SECONDS [--seed N] [--scene NAME]: the game played at random (see
// platform/qa/monkey.h for what the monkey does), then one summary line:
//
//   monkey: 180 s of play in 2 launches (the game quit 1 time), seed 7, scenes visited 3
//   (main menu, selection, bedroom), 612 steps logged, 0 errors
//
// - Every step is logged on stdout as "monkey: TIME SCENE: STEP" among the game's own lines.
// - Errors are the game's error lines, except the ad manager's own complaint about a missing
//   package name, which its scene data may leave on purpose; a scene that will not load and a
//   preferences file (with --data-dir) that no longer parses count too. The exit code is 0
//   with no error, 1 otherwise.
// - Launches: when the game quits (the exit dialog's yes), the child opens it again, as a child
//   with a phone does, until SECONDS are played. Each launch runs in a process of its own
//   (fork), so the game starts as fresh as on a device; saved progress carries over only through
//   --data-dir. A launch that crashes ends the run with a line naming it and the command that
//   replays it; the sanitizer's or the system's report is on stderr.
// - The same command gives the same run: launch k plays with the monkey seed derived from
//   --seed and k.
// - With --play FILE the first launch plays the script first (its expectations must hold) and
//   the monkey goes on from there for SECONDS: the way to let it loose in the middle of a level.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace eng {
class Engine;
class PlayAds;
}  // namespace eng

namespace app {

class FrontEnd;

// One launch of a monkey run, as the parent hands it to the child.
struct MonkeyLaunch {
  int index = 0;       // 0 for the first launch
  double seconds = 0;  // play left for this launch
  int report_fd = -1;  // where the child writes its report
};

// The monkey's part of one launch: constructed before the first scene loads (so its error count
// sees every line), played after the first frame.
class MonkeyLaunchRun {
 public:
  MonkeyLaunchRun(eng::Engine& engine, const Options& opt, const MonkeyLaunch& launch);
  ~MonkeyLaunchRun();
  MonkeyLaunchRun(const MonkeyLaunchRun&) = delete;
  MonkeyLaunchRun& operator=(const MonkeyLaunchRun&) = delete;

  // Plays the launch and writes its report; returns the child's exit code. `after_script`: a
  // play script ran first (its frames are not the monkey's).
  int play(FrontEnd& front, eng::PlayAds& ads, bool after_script);
  // Reports a launch that could not start (its first scene did not load, ...).
  void failed_to_start(const std::string& why);

 private:
  void report(uint64_t frames, uint64_t steps, bool quit, const std::vector<std::string>& scenes);

  eng::Engine& engine_;
  const Options& opt_;
  MonkeyLaunch launch_;
  int sink_ = 0;
  int errors_ = 0;
  std::string first_error_;
};

// Whether an error line is one the monkey tolerates (the ad manager's own).
bool monkey_tolerates(const std::string& error_line);

// The whole run: launches `play_launch` in child processes until the seconds are played, then
// prints the summary; returns the exit code.
int run_monkey(const Options& opt, const std::function<int(const MonkeyLaunch&)>& play_launch);

}  // namespace app
