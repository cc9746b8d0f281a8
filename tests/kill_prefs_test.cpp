// Crash-safe saves: the game runs as a child process writing preferences (a play script that
// unlocks the levels and counts on), is killed with SIGKILL at random moments, and after every
// kill the preferences file must read back as a state the game really had: the values from
// before the run with the first j writes of the script applied, for some j. So every key holds
// its old or its new value, keys never mix two moments, an unlock is never lost and the file is
// never torn, missing or unreadable (the next launch would say so on its log, which is checked
// too).
//
//   kill_prefs_test TIDYHOME [KILLS [SECONDS]]   (defaults: 200 kills within 60 s)
//
// Each kill waits a random time drawn from the length of an uninterrupted run, so kills land
// during start-up, between writes and inside them; the closing line counts each kind.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/prefs.h"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, int>;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "kill_prefs_test: %s\n", what.c_str());
  std::exit(1);
}

// The writes of the script, in order: the three unlocks among a counter that grows (so the file
// changes length) and a value that goes up and down.
std::vector<std::pair<std::string, int>> script_writes() {
  std::vector<std::pair<std::string, int>> w;
  for (int i = 1; i <= 60; ++i) {
    w.emplace_back("kill_counter", i * 1000003);
    if (i == 10) w.emplace_back("level2_saves", 1);
    if (i == 25) w.emplace_back("level3_saves", 1);
    if (i == 40) w.emplace_back("level4_saves", 1);
    w.emplace_back("rateUsCheck", i % 7);
  }
  return w;
}

std::string script_text(const std::vector<std::pair<std::string, int>>& writes) {
  std::string s = "# Written by kill_prefs_test: saved progress, one write a frame.\n";
  for (const auto& [key, value] : writes) s += "set-pref " + key + " " + std::to_string(value) + "\nframes 1\n";
  return s;
}

std::string read_file(const fs::path& p, bool& ok) {
  std::ifstream in(p, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The preferences as the game would read them; fails the test on a file that does not read.
Values read_prefs(const fs::path& file, bool must_exist) {
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    if (must_exist) fail("the preferences file " + file.string() + " is gone");
    return {};
  }
  bool ok = false;
  const std::string text = read_file(file, ok);
  if (!ok) fail("cannot read " + file.string());
  Values v;
  std::string why;
  if (!eng::parse_prefs(text, v, why)) fail("the preferences file is corrupt (" + why + "):\n" + text);
  return v;
}

std::string show(const Values& v) {
  std::string s = "{";
  for (const auto& [k, n] : v) s += (s.size() > 1 ? ", " : "") + k + "=" + std::to_string(n);
  return s + "}";
}

struct Child {
  pid_t pid = -1;
};

Child start(const std::string& bin, const fs::path& script, const fs::path& data, const fs::path& log) {
  const pid_t pid = fork();
  if (pid < 0) fail(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(bin.c_str(), bin.c_str(), "--headless", "--scene", "selection", "--play", script.c_str(), "--data-dir",
          data.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return {pid};
}

// Waits for the child; true when it exited by itself with 0.
bool finish(Child c, int& status) {
  while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) fail("usage: kill_prefs_test TIDYHOME [KILLS [SECONDS]]");
  const std::string bin = argv[1];
  const int kills_wanted = argc > 2 ? std::atoi(argv[2]) : 200;
  const double budget = argc > 3 ? std::atof(argv[3]) : 60;

  char tmpl[] = "/tmp/tidy-kill.XXXXXX";
  if (!mkdtemp(tmpl)) fail(std::string("mkdtemp: ") + std::strerror(errno));
  const fs::path work = tmpl;
  const fs::path data = work / "data", file = data / "prefs.json", script = work / "unlocks.play",
                 log = work / "child.log";
  fs::create_directories(data);
  const auto writes = script_writes();
  {
    std::ofstream out(script);
    out << script_text(writes);
  }

  // Every state a run may leave, starting from `before`.
  auto states_from = [&](const Values& before) {
    std::vector<Values> states{before};
    Values v = before;
    for (const auto& [key, value] : writes) {
      v[key] = value;
      states.push_back(v);
    }
    return states;
  };
  auto check_child_log = [&] {
    bool ok = false;
    const std::string text = read_file(log, ok);
    if (text.find("error: preferences file") != std::string::npos)
      fail("the game found its preferences unreadable:\n" + text);
  };

  // An uninterrupted run first: it must pass and leave the last state; it times the kills.
  int status = 0;
  const auto t0 = Clock::now();
  if (!finish(start(bin, script, data, log), status)) {
    bool ok = false;
    fail("the unlock script did not pass on its own (status " + std::to_string(status) + "):\n" + read_file(log, ok));
  }
  const double run_seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (read_prefs(file, true) != states_from({}).back())
    fail("an uninterrupted run left " + show(read_prefs(file, true)));
  fs::remove(file);

  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> when(0, run_seconds * 1.1);
  int kills = 0, during = 0, inside_write = 0, finished = 0, states_seen = 0;
  std::vector<bool> seen(writes.size() + 1, false);
  bool file_made = false;
  const auto begin = Clock::now();
  while (kills < kills_wanted && std::chrono::duration<double>(Clock::now() - begin).count() < budget) {
    const Values before = read_prefs(file, file_made);
    const std::vector<Values> states = states_from(before);
    const Child c = start(bin, script, data, log);
    std::this_thread::sleep_for(std::chrono::duration<double>(when(rng)));
    const bool alive = ::kill(c.pid, SIGKILL) == 0;
    bool clean = finish(c, status);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed && !clean) {
      bool ok = false;
      fail("a run failed by itself (status " + std::to_string(status) + "):\n" + read_file(log, ok));
    }
    ++kills;
    if (alive && killed) ++during;
    if (clean) ++finished;
    check_child_log();
    std::error_code ec;
    fs::path tmp = file;
    tmp += ".tmp";
    if (fs::exists(tmp, ec)) {  // killed between the temporary file and its rename
      ++inside_write;
      fs::remove(tmp, ec);
    }

    file_made = file_made || fs::exists(file, ec);
    const Values after = read_prefs(file, file_made);
    size_t j = 0;
    while (j < states.size() && states[j] != after) ++j;
    if (j == states.size())
      fail("after kill " + std::to_string(kills) + " the file holds " + show(after) +
           ", which is no state the game had (before the run: " + show(before) + ")");
    for (const char* unlock : {"level2_saves", "level3_saves", "level4_saves"}) {
      auto b = before.find(unlock);
      auto a = after.find(unlock);
      if (b != before.end() && b->second == 1 && (a == after.end() || a->second != 1))
        fail(std::string("after kill ") + std::to_string(kills) + " the unlock " + unlock + " is lost");
    }
    if (!seen[j]) ++states_seen;
    seen[j] = true;
  }
  // A last uninterrupted run ends on the final state, whatever the kills left.
  if (!finish(start(bin, script, data, log), status)) fail("the last uninterrupted run failed");
  check_child_log();
  if (read_prefs(file, true) != states_from({}).back()) fail("the last run left " + show(read_prefs(file, true)));
  fs::remove_all(work);

  if (during < kills_wanted / 10 || kills < kills_wanted / 4)
    fail("too few kills landed while the game ran: " + std::to_string(during) + " of " + std::to_string(kills) +
         " (is the machine too busy?)");
  std::printf(
      "kill_prefs_test: %d kills survived in %.1f s (%d while the game ran, %d inside a write, %d after it ended); "
      "the file read back as one of %d different saved states every time, no unlock lost\n",
      kills, std::chrono::duration<double>(Clock::now() - begin).count(), during, inside_write, finished, states_seen);
  return 0;
}
