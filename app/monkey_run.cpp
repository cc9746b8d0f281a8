#include "app/monkey_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/front_end.h"
#include "platform/core/engine.h"
#include "platform/core/prefs.h"
#include "platform/qa/monkey.h"

namespace app {
namespace {

// The ad manager's complaint when its scene data gives no package name: the only error line the
// game writes on purpose.
constexpr const char* kAdManagerError = "Enter a valid package name in inspector view!";

// The monkey's seed for launch k of a run seeded with `seed`.
uint64_t launch_seed(uint64_t seed, int k) { return seed + 1000003ull * static_cast<uint64_t>(k); }

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// What a child reports of its launch, one "key value" a line.
struct LaunchReport {
  bool complete = false;  // the report's last line arrived
  uint64_t frames = 0, steps = 0;
  bool quit = false;
  bool started = true;
  int errors = 0;
  std::string first_error;
  std::vector<std::string> scenes;
};

LaunchReport parse_report(const std::string& text) {
  LaunchReport r;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t sp = line.find(' ');
    const std::string key = line.substr(0, sp), value = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (key == "frames") r.frames = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "steps") r.steps = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "quit") r.quit = value == "1";
    else if (key == "started") r.started = value == "1";
    else if (key == "errors") r.errors = std::atoi(value.c_str());
    else if (key == "first-error") r.first_error = value;
    else if (key == "scene") r.scenes.push_back(value);
    else if (key == "end") r.complete = true;
  }
  return r;
}

// The command line that plays the same run again.
std::string replay_command(const Options& opt, uint64_t seed) {
  std::string c = "tidyhome";
  if (opt.headless) c += " --headless";
  char secs[32];
  std::snprintf(secs, sizeof secs, "%g", *opt.monkey);
  c += std::string(" --monkey ") + secs + " --seed " + std::to_string(seed) + " --scene \"" + opt.scene + "\"";
  if (opt.fps != 60) c += " --fps " + std::to_string(opt.fps);
  if (opt.offline) c += " --offline";
  if (opt.ads_fill != 1) c += " --ads-fill " + std::to_string(opt.ads_fill);
  if (opt.ads_latency != 0.5) c += " --ads-latency " + std::to_string(opt.ads_latency);
  if (!opt.play.empty()) c += " --play " + opt.play;
  if (!opt.data_dir.empty()) c += " --data-dir <a copy of the data folder as it was at the start>";
  return c;
}

std::string signal_text(int sig) {
  const char* d = strsignal(sig);
  return "signal " + std::to_string(sig) + (d ? std::string(" (") + d + ")" : "");
}

}  // namespace

bool monkey_tolerates(const std::string& error_line) { return error_line == kAdManagerError; }

// --- one launch, in the child ---

MonkeyLaunchRun::MonkeyLaunchRun(eng::Engine& engine, const Options& opt, const MonkeyLaunch& launch)
    : engine_(engine), opt_(opt), launch_(launch) {
  sink_ = engine_.log().add_sink([this](eng::LogLevel level, const std::string& text) {
    if (level != eng::LogLevel::Error || monkey_tolerates(text)) return;
    if (errors_++ == 0) first_error_ = text;
  });
}

MonkeyLaunchRun::~MonkeyLaunchRun() { engine_.log().remove_sink(sink_); }

int MonkeyLaunchRun::play(FrontEnd& front, eng::PlayAds& ads, bool after_script) {
  const double step = opt_.frame_step();
  eng::Monkey monkey(engine_, launch_seed(opt_.effective_seed(), launch_.index), step, &ads);
  monkey.run_frame = [&] { front.fixed_frame(engine_); };
  monkey.on_step = [](const std::string& line) { std::fprintf(stdout, "monkey: %s\n", line.c_str()); };
  // The first frame has run already: it counts towards the time played (a script's do not).
  const uint64_t first = after_script ? 0 : 1;
  const eng::MonkeyStats& s = monkey.run(std::max(0.0, launch_.seconds - static_cast<double>(first) * step));
  std::fflush(stdout);
  report(s.frames + first, s.steps, s.quit, s.scenes);
  return errors_ == 0 ? 0 : 1;
}

void MonkeyLaunchRun::failed_to_start(const std::string& why) {
  if (errors_++ == 0) first_error_ = why;
  std::string text = "started 0\n";
  write_all(launch_.report_fd, text);
  report(0, 0, false, {});
}

void MonkeyLaunchRun::report(uint64_t frames, uint64_t steps, bool quit, const std::vector<std::string>& scenes) {
  if (launch_.report_fd < 0) return;
  std::string text = "frames " + std::to_string(frames) + "\nsteps " + std::to_string(steps) + "\nquit " +
                     (quit ? "1" : "0") + "\nerrors " + std::to_string(errors_) + "\n";
  if (!first_error_.empty()) text += "first-error " + first_error_.substr(0, first_error_.find('\n')) + "\n";
  for (const std::string& name : scenes) text += "scene " + name + "\n";
  text += "end\n";
  write_all(launch_.report_fd, text);
}

// --- the run, in the parent ---

namespace {

// What the launches of a run add up to.
struct MonkeyTotals {
  uint64_t steps = 0, frames = 0;
  int errors = 0, launches = 0, quits = 0;
  std::string first_error;
  std::vector<std::string> scenes;  // in the order first visited

  void add(const LaunchReport& r) {
    ++launches;
    frames += r.frames;
    steps += r.steps;
    errors += r.errors;
    if (first_error.empty()) first_error = r.first_error;
    for (const std::string& s : r.scenes)
      if (std::find(scenes.begin(), scenes.end(), s) == scenes.end()) scenes.push_back(s);
  }
  void error(const std::string& what) {
    ++errors;
    if (first_error.empty()) first_error = what;
  }
};

// The run's last line: time played, launches, scenes, errors, then `tail`.
void print_summary(const MonkeyTotals& t, uint64_t seed, double step, const std::string& tail) {
  std::string visited;
  for (const std::string& s : t.scenes) visited += (visited.empty() ? "" : ", ") + s;
  char played[32];
  std::snprintf(played, sizeof played, "%g", static_cast<double>(t.frames) * step);
  std::string line = std::string("monkey: ") + played + " s of play in " + std::to_string(t.launches) +
                     (t.launches == 1 ? " launch" : " launches");
  if (t.quits) line += " (the game quit " + std::to_string(t.quits) + (t.quits == 1 ? " time)" : " times)");
  line += ", seed " + std::to_string(seed) + ", scenes visited " + std::to_string(t.scenes.size()) + " (" + visited +
          "), " + std::to_string(t.steps) + " steps logged, " + std::to_string(t.errors) +
          (t.errors == 1 ? " error" : " errors");
  if (!t.first_error.empty()) line += " (first: \"" + t.first_error + "\")";
  line += tail;
  std::fflush(stdout);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// One launch in a child process with `seconds` left to play: its report and how it ended.
struct LaunchEnd {
  LaunchReport report;
  int status = 0;
};

// False (and a line on stderr) when the launch could not be started.
bool run_launch(const std::function<int(const MonkeyLaunch&)>& play_launch, int index, double seconds, LaunchEnd& end) {
  int fds[2];
  if (::pipe(fds) != 0) {
    std::fprintf(stderr, "tidyhome: --monkey: cannot make a pipe: %s\n", std::strerror(errno));
    return false;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::fprintf(stderr, "tidyhome: --monkey: cannot start a launch: %s\n", std::strerror(errno));
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    MonkeyLaunch launch{index, seconds, fds[1]};
    const int code = play_launch(launch);
    ::close(fds[1]);
    std::fflush(stdout);
    std::exit(code);
  }
  ::close(fds[1]);
  end.report = parse_report(read_all(fds[0]));
  ::close(fds[0]);
  while (::waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

// How a launch ended that did not end with its whole report and an exit code of 0 or 1; empty
// when it did.
std::string abnormal_end(const LaunchEnd& end) {
  const bool exited = WIFEXITED(end.status);
  const int code = exited ? WEXITSTATUS(end.status) : -1;
  if (end.report.complete && exited && code <= 1) return "";
  return WIFSIGNALED(end.status) ? "was killed by " + signal_text(WTERMSIG(end.status))
         : exited                ? "exited with code " + std::to_string(code) + " before its report"
                                 : "ended abnormally";
}

// Saved progress must still read back after everything the monkey did.
void check_saved_progress(const Options& opt, MonkeyTotals& totals) {
  if (opt.data_dir.empty()) return;
  const std::filesystem::path file = std::filesystem::path(opt.data_dir) / "prefs.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::map<std::string, int> values;
  std::string why;
  if (!in || !eng::parse_prefs(text.str(), values, why))
    totals.error("preferences file " + file.string() + " does not read back: " + why);
}

}  // namespace

int run_monkey(const Options& opt, const std::function<int(const MonkeyLaunch&)>& play_launch) {
  const uint64_t seed = opt.effective_seed();
  const double step = opt.frame_step();
  double left = *opt.monkey;
  MonkeyTotals totals;
  // Launch after launch until the time is played: a launch ends early only when the game quits.
  while (left >= step * 0.5) {
    LaunchEnd end;
    if (!run_launch(play_launch, totals.launches, left, end)) return 1;
    totals.add(end.report);
    const std::string launch = "launch " + std::to_string(totals.launches);
    if (const std::string how = abnormal_end(end); !how.empty()) {
      totals.error(launch + " " + how);
      print_summary(totals, seed, step,
                    "; " + launch + " " + how + " (see stderr); replay: " + replay_command(opt, seed));
      return 1;
    }
    if (!end.report.started) {
      print_summary(totals, seed, step, "; " + launch + " did not start");
      return 1;
    }
    left -= static_cast<double>(end.report.frames) * step;
    if (!end.report.quit) break;
    ++totals.quits;
  }
  check_saved_progress(opt, totals);
  print_summary(totals, seed, step, "");
  return totals.errors == 0 ? 0 : 1;
}

}  // namespace app
