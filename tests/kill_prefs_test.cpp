// Crash-safe saves: the game runs as a child process writing preferences (a play script that
// unlocks the levels and counts on), is killed with SIGKILL at chosen moments, and after every
// kill the preferences file must read back as exactly the state the game had reached: the values
// from before the run with the writes it finished applied. So every key holds its old or its new
// value, keys never mix two moments, an unlock is never lost and the file is never torn, missing
// or unreadable (the next launch would say so on its log, which is checked too); a temporary
// file a kill left behind is cleared by the next start.
//
//   kill_prefs_test TIDYHOME [KILLS [CHAINS]]   (defaults: 200 kills in 2 chains run side by side)
//
// The kills land where the game says it is, not at a guessed time: the child runs under a seccomp
// filter that hands its saves' system calls (the lock, the first write into the temporary file,
// its fsync, the rename, the folder's fsync) to this process, which lets each through until the
// chosen one and kills the child while it waits there. So a busy machine changes nothing but the
// wall time, and the closing line counts where the kills landed. The game runs unchanged.
//
// The data folder is on /dev/shm where there is one: a SIGKILL keeps what the kernel already
// holds, so the file's states are the same as on a disk, without a disk's fsync wait per save.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/prefs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, int>;
using Clock = std::chrono::steady_clock;

constexpr int kSkip = 77;  // ctest's SKIP_RETURN_CODE: the kernel cannot stop the child for us

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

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

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The preferences as the game would read them; fails on a file that does not read.
Values read_prefs(const fs::path& file, bool must_exist) {
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    if (must_exist) throw Failure("the preferences file " + file.string() + " is gone");
    return {};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Failure("cannot read " + file.string());
  const std::string text = read_file(file);
  Values v;
  std::string why;
  if (!eng::parse_prefs(text, v, why)) throw Failure("the preferences file is corrupt (" + why + "):\n" + text);
  return v;
}

std::string show(const Values& v) {
  std::string s = "{";
  for (const auto& [k, n] : v) s += (s.size() > 1 ? ", " : "") + k + "=" + std::to_string(n);
  return s + "}";
}

// --- Where a save can be: the system calls the filter hands over ---

enum class Point { Load, Lock, Write, Sync, Rename, FolderSync };
constexpr int kPoints = 6;
constexpr const char* kPointNames[kPoints] = {
    "while loading",
    "between writes",
    "with the temporary file empty",
    "with it written, before its fsync",
    "with it synced, before the rename",
    "after the rename, before the folder's fsync",
};

struct Event {
  Point point;
  int save;  // 1 for the first save of the run; 0 for the load
  bool operator==(const Event&) const = default;
};

// The writes a save at `e` has finished when the child is stopped there.
int writes_done(const Event& e) { return e.point == Point::FolderSync ? e.save : std::max(0, e.save - 1); }

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "kill_prefs_test: add this machine's AUDIT_ARCH"
#endif

// The filter: flock, fsync, fdatasync and renames, and writes to files other than the standard
// ones, wait for this process's answer; everything else runs as usual.
std::vector<sock_filter> save_filter() {
  std::vector<sock_filter> f;
  auto stmt = [&](uint16_t code, uint32_t k) { f.push_back(BPF_STMT(code, k)); };
  auto jump = [&](uint16_t code, uint32_t k, uint8_t jt, uint8_t jf) { f.push_back(BPF_JUMP(code, k, jt, jf)); };
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
  jump(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0);
  stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
  jump(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 4);
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0]));  // the fd's low word
  jump(BPF_JMP | BPF_JGT | BPF_K, 2, 0, 1);
  stmt(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);
  stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  for (const uint32_t nr : {
#ifdef __NR_rename
           static_cast<uint32_t>(__NR_rename),
#endif
           static_cast<uint32_t>(__NR_renameat), static_cast<uint32_t>(__NR_renameat2),
           static_cast<uint32_t>(__NR_fsync), static_cast<uint32_t>(__NR_fdatasync),
           static_cast<uint32_t>(__NR_flock)}) {
    jump(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1);
    stmt(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);
  }
  stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  return f;
}

// What an fd of the stopped thread names.
std::string fd_path(pid_t tid, uint64_t fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%d/fd/%llu", static_cast<int>(tid), static_cast<unsigned long long>(fd));
  std::array<char, 4096> buf{};
  const ssize_t n = ::readlink(link, buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

// A path argument of the stopped thread, read from its memory a page at a time.
std::string path_arg(pid_t tid, uint64_t addr) {
  std::string out;
  while (out.size() < 4096) {
    char chunk[256];
    const uint64_t to_page = 4096 - (addr % 4096);
    iovec local{chunk, std::min<size_t>(sizeof chunk, static_cast<size_t>(to_page))};
    iovec remote{reinterpret_cast<void*>(addr), local.iov_len};
    const ssize_t n = ::process_vm_readv(tid, &local, 1, &remote, 1, 0);
    if (n <= 0) break;
    const char* end = static_cast<const char*>(std::memchr(chunk, 0, static_cast<size_t>(n)));
    out.append(chunk, end ? static_cast<size_t>(end - chunk) : static_cast<size_t>(n));
    if (end) break;
    addr += static_cast<uint64_t>(n);
  }
  return out;
}

bool is_temporary(const fs::path& p, const fs::path& data) {
  return p.parent_path() == data && p.filename().string().rfind("prefs.json.tmp", 0) == 0;
}

// Everything a child needs, made before fork (a child of a threaded process may call only
// async-signal-safe functions until it execs).
struct Launch {
  std::vector<std::string> args, env;
  std::vector<char*> argv, envp;
  std::vector<sock_filter> filter = save_filter();
  Launch(const std::string& bin, const fs::path& script, const fs::path& data) {
    args = {bin, "--headless", "--scene", "selection", "--play", script.string(), "--data-dir", data.string()};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0)
        env.emplace_back(*e);
    env.emplace_back("SDL_VIDEODRIVER=dummy");
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

// One run of the game under the filter, stopped and killed at `target` (or let run to its end).
class Run {
 public:
  Run(const Launch& l, const fs::path& log, const fs::path& data) : data_(data) {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
      throw Failure(std::string("socketpair: ") + std::strerror(errno));
    const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log_fd < 0) throw Failure("cannot write " + log.string());
    sock_fprog prog{static_cast<unsigned short>(l.filter.size()), const_cast<sock_filter*>(l.filter.data())};
    pid_ = ::fork();
    if (pid_ < 0) throw Failure(std::string("fork: ") + std::strerror(errno));
    if (pid_ == 0) {
      ::close(sv[0]);
      ::dup2(log_fd, 1);
      ::dup2(log_fd, 2);
      int listener = -1, err = 0;
      if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
          (listener = static_cast<int>(
               ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog))) < 0)
        err = errno;
      char control[CMSG_SPACE(sizeof(int))] = {};
      iovec iov{&err, sizeof err};
      msghdr msg{};
      msg.msg_iov = &iov;
      msg.msg_iovlen = 1;
      if (listener >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &listener, sizeof(int));
      }
      if (::sendmsg(sv[1], &msg, 0) < 0 || listener < 0) ::_exit(126);
      ::close(listener);
      ::close(sv[1]);
      ::execve(l.argv[0], l.argv.data(), l.envp.data());
      ::_exit(127);
    }
    ::close(log_fd);
    ::close(sv[1]);
    int err = 0;
    char control[CMSG_SPACE(sizeof(int))] = {};
    iovec iov{&err, sizeof err};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(sv[0], &msg, MSG_CMSG_CLOEXEC);
    ::close(sv[0]);
    if (cmsghdr* c = got > 0 ? CMSG_FIRSTHDR(&msg) : nullptr; c && c->cmsg_type == SCM_RIGHTS)
      std::memcpy(&listener_, CMSG_DATA(c), sizeof(int));
    if (listener_ < 0) {
      unavailable_ = std::string("no seccomp user notification (") + std::strerror(got > 0 ? err : errno) + ")";
      reap();
    }
  }
  ~Run() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      reap();
    }
    if (listener_ >= 0) ::close(listener_);
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  const std::string& unavailable() const { return unavailable_; }

  // Answers the child's calls until it reaches `target` (then kills it there and returns true),
  // or until it ends (false). `seen` gets every save event on the way.
  bool until(const Event* target, std::vector<Event>& seen) {
    int save = 0;
    Point last = Point::Load;
    bool loaded = false;
    for (;;) {
      pollfd pfd{listener_, POLLIN, 0};
      const int r = ::poll(&pfd, 1, 1000);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0 || (pfd.revents & (POLLHUP | POLLERR))) {
        // No call waiting: the child may have ended (a filter's last user gone shows as a hang-up).
        if (pfd.revents & (POLLHUP | POLLERR) || exited()) return false;
        continue;
      }
      seccomp_notif n{};
      if (::ioctl(listener_, SECCOMP_IOCTL_NOTIF_RECV, &n) != 0) {
        if (errno == EINTR || errno == ENOENT) continue;  // the call went away meanwhile
        throw Failure(std::string("SECCOMP_IOCTL_NOTIF_RECV: ") + std::strerror(errno));
      }
      std::optional<Event> e;
      const auto nr = static_cast<long>(n.data.nr);
      if (nr == __NR_flock) {
        if ((n.data.args[1] & LOCK_EX) && fs::path(fd_path(n.pid, n.data.args[0])) == data_ / "prefs.json.lock") {
          e = loaded ? Event{Point::Lock, ++save} : Event{Point::Load, 0};
          loaded = true;
        }
      } else if (nr == __NR_write) {
        if (save > 0 && last == Point::Lock && is_temporary(fd_path(n.pid, n.data.args[0]), data_))
          e = Event{Point::Write, save};
      } else if (nr == __NR_fsync || nr == __NR_fdatasync) {
        const fs::path p = fd_path(n.pid, n.data.args[0]);
        if (save > 0 && last == Point::Write && is_temporary(p, data_)) e = Event{Point::Sync, save};
        if (save > 0 && last == Point::Rename && p == data_) e = Event{Point::FolderSync, save};
      } else if (save > 0 && last == Point::Sync) {  // a rename
#ifdef __NR_rename
        const uint64_t from = nr == __NR_rename ? n.data.args[0] : n.data.args[1];
#else
        const uint64_t from = n.data.args[1];
#endif
        if (is_temporary(path_arg(n.pid, from), data_)) e = Event{Point::Rename, save};
      }
      if (e) {
        seen.push_back(*e);
        last = e->point;
        if (target && *e == *target) {
          // The child waits inside the call: the kill lands exactly here.
          ::kill(pid_, SIGKILL);
          reap();
          return true;
        }
      }
      seccomp_notif_resp resp{};
      resp.id = n.id;
      resp.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      if (::ioctl(listener_, SECCOMP_IOCTL_NOTIF_SEND, &resp) != 0 && errno != ENOENT)
        throw Failure(std::string("SECCOMP_IOCTL_NOTIF_SEND: ") + std::strerror(errno));
    }
  }

  // The child's exit status, waiting for it.
  int status() {
    reap();
    return status_;
  }

 private:
  bool exited() {
    if (pid_ <= 0) return true;
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = st;
      pid_ = -1;
      return true;
    }
    return false;
  }
  void reap() {
    if (pid_ <= 0) return;
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

  fs::path data_;
  pid_t pid_ = -1;
  int listener_ = -1;
  int status_ = 0;
  std::string unavailable_;
};

std::vector<fs::path> temporaries(const fs::path& data) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data, ec))
    if (is_temporary(e.path(), data)) out.push_back(e.path());
  return out;
}

struct Tally {
  std::array<int, kPoints> at{};
  int kills = 0;
  std::vector<bool> states;
};

// One chain of kills in a data folder of its own, each run starting from what the last left.
void chain(const std::string& bin, const fs::path& work, const fs::path& script,
           const std::vector<std::pair<std::string, int>>& writes, const std::vector<Event>& events, int kills,
           uint64_t seed, Tally& tally) {
  const fs::path data = work / "data", file = data / "prefs.json", log = work / "child.log";
  fs::create_directories(data);
  const Launch launch(bin, script, fs::canonical(data));
  auto states_from = [&](const Values& before) {
    std::vector<Values> states{before};
    Values v = before;
    for (const auto& [key, value] : writes) {
      v[key] = value;
      states.push_back(v);
    }
    return states;
  };
  auto check_log = [&] {
    const std::string text = read_file(log);
    if (text.find("error: preferences file") != std::string::npos)
      throw Failure("the game found its preferences unreadable:\n" + text);
  };

  std::mt19937_64 rng(seed);
  // A tenth of the kills while the game loads its preferences, 15 % between writes, the rest
  // spread over the points inside every save.
  std::vector<Event> loads, locks, inside;
  for (const Event& e : events) (e.point == Point::Load ? loads : e.point == Point::Lock ? locks : inside).push_back(e);
  bool file_made = false;
  size_t left_over = 0;  // temporary files the last kill left
  for (int k = 0; k < kills; ++k) {
    const int share = std::uniform_int_distribution<int>(0, 19)(rng);
    const std::vector<Event>& from = share < 2 ? loads : share < 5 ? locks : inside;
    const Event target = from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
    const Values before = read_prefs(file, file_made);
    const std::vector<Values> states = states_from(before);
    std::vector<Event> seen;
    {
      Run run(launch, log, fs::canonical(data));
      if (!run.unavailable().empty()) throw Failure(run.unavailable());
      if (!run.until(&target, seen)) {
        throw Failure("the game ended (status " + std::to_string(run.status()) + ") before save " +
                      std::to_string(target.save) + " reached the point " +
                      kPointNames[static_cast<int>(target.point)] + ":\n" + read_file(log));
      }
    }
    ++tally.kills;
    ++tally.at[static_cast<int>(target.point)];
    check_log();

    // A kill with the temporary file open leaves it; the next start clears what earlier kills left.
    const bool open_temporary =
        target.point == Point::Write || target.point == Point::Sync || target.point == Point::Rename;
    const size_t want = target.point == Point::Load ? left_over : (open_temporary ? 1 : 0);
    const size_t found = temporaries(data).size();
    if (found != want)
      throw Failure("after a kill " + std::string(kPointNames[static_cast<int>(target.point)]) + " of save " +
                    std::to_string(target.save) + ", " + std::to_string(found) + " temporary files are left (" +
                    std::to_string(want) + " expected)");
    left_over = found;

    std::error_code ec;
    file_made = file_made || fs::exists(file, ec);
    const Values after = read_prefs(file, file_made);
    for (const char* unlock : {"level2_saves", "level3_saves", "level4_saves"}) {
      auto b = before.find(unlock);
      auto a = after.find(unlock);
      if (b != before.end() && b->second == 1 && (a == after.end() || a->second != 1))
        throw Failure("after kill " + std::to_string(k + 1) + " the unlock " + unlock + " is lost");
    }
    const int j = writes_done(target);
    if (after != states[static_cast<size_t>(j)])
      throw Failure("after a kill " + std::string(kPointNames[static_cast<int>(target.point)]) + " of save " +
                    std::to_string(target.save) + " the file holds " + show(after) + ", not the state after " +
                    std::to_string(j) + " writes: " + show(states[static_cast<size_t>(j)]) +
                    " (before the run: " + show(before) + ")");
    tally.states[static_cast<size_t>(j)] = true;
  }
  // A last uninterrupted run ends on the final state, whatever the kills left, and clears the rest.
  std::vector<Event> seen;
  Run run(launch, log, fs::canonical(data));
  if (run.until(nullptr, seen) || run.status() != 0)
    throw Failure("the last uninterrupted run failed:\n" + read_file(log));
  check_log();
  if (read_prefs(file, true) != states_from({}).back())
    throw Failure("the last run left " + show(read_prefs(file, true)));
  if (!temporaries(data).empty()) throw Failure("the last run left temporary files behind");
}

// /dev/shm when it takes a folder of ours, else TMPDIR or /tmp.
fs::path make_work_dir() {
  std::vector<std::string> bases = {"/dev/shm"};
  if (const char* t = std::getenv("TMPDIR"); t && *t) bases.emplace_back(t);
  bases.emplace_back("/tmp");
  for (const std::string& b : bases) {
    std::string tmpl = b + "/tidy-kill.XXXXXX";
    if (::mkdtemp(tmpl.data())) return tmpl;
  }
  throw Failure(std::string("mkdtemp: ") + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kill_prefs_test TIDYHOME [KILLS [CHAINS]]\n");
    return 2;
  }
  const std::string bin = fs::absolute(argv[1]).string();
  const int kills_wanted = argc > 2 ? std::atoi(argv[2]) : 200;
  const int chains = std::max(1, argc > 3 ? std::atoi(argv[3]) : 2);
  fs::path work;
  try {
    work = make_work_dir();
    const fs::path script = work / "unlocks.play";
    const auto writes = script_writes();
    {
      std::ofstream out(script);
      out << script_text(writes);
    }
    const auto begin = Clock::now();

    // An uninterrupted run first, under the filter: it must pass, leave the last state and show
    // one save per write; its events are where the kills may land.
    std::vector<Event> events;
    {
      const fs::path data = work / "first";
      fs::create_directories(data);
      Run run(Launch(bin, script, fs::canonical(data)), work / "first.log", fs::canonical(data));
      if (!run.unavailable().empty()) {
        std::printf("kill_prefs_test: skipped: %s\n", run.unavailable().c_str());
        fs::remove_all(work);
        return kSkip;
      }
      if (run.until(nullptr, events) || run.status() != 0)
        throw Failure("the unlock script did not pass on its own (status " + std::to_string(run.status()) + "):\n" +
                      read_file(work / "first.log"));
      Values want;
      for (const auto& [key, value] : writes) want[key] = value;
      if (read_prefs(data / "prefs.json", true) != want)
        throw Failure("an uninterrupted run left " + show(read_prefs(data / "prefs.json", true)));
      std::vector<Event> model{{Point::Load, 0}};
      for (int s = 1; s <= static_cast<int>(writes.size()); ++s)
        for (Point p : {Point::Lock, Point::Write, Point::Sync, Point::Rename, Point::FolderSync})
          model.push_back({p, s});
      if (events != model)
        throw Failure("an uninterrupted run made " + std::to_string(events.size()) + " save steps, not " +
                      std::to_string(model.size()) + " (a lock, a write, an fsync, a rename and the folder's fsync " +
                      "for each of the " + std::to_string(writes.size()) + " writes, after the load's lock)");
    }

    std::vector<Tally> tallies(static_cast<size_t>(chains));
    std::vector<std::string> errors(static_cast<size_t>(chains));
    std::vector<std::thread> threads;
    for (int c = 0; c < chains; ++c) {
      const int kills = kills_wanted / chains + (c < kills_wanted % chains ? 1 : 0);
      tallies[static_cast<size_t>(c)].states.assign(writes.size() + 1, false);
      threads.emplace_back([&, c, kills] {
        try {
          chain(bin, work / ("chain" + std::to_string(c)), script, writes, events, kills,
                20240611 + static_cast<uint64_t>(c), tallies[static_cast<size_t>(c)]);
        } catch (const std::exception& e) {
          errors[static_cast<size_t>(c)] = e.what();
        }
      });
    }
    for (auto& t : threads) t.join();
    for (int c = 0; c < chains; ++c)
      if (!errors[static_cast<size_t>(c)].empty())
        throw Failure("chain " + std::to_string(c) + ": " + errors[static_cast<size_t>(c)]);
    fs::remove_all(work);

    Tally all;
    all.states.assign(writes.size() + 1, false);
    for (const Tally& t : tallies) {
      all.kills += t.kills;
      for (int p = 0; p < kPoints; ++p) all.at[static_cast<size_t>(p)] += t.at[static_cast<size_t>(p)];
      for (size_t j = 0; j < t.states.size(); ++j) all.states[j] = all.states[j] || t.states[j];
    }
    const int inside = all.at[2] + all.at[3] + all.at[4] + all.at[5];
    std::printf("kill_prefs_test: %d kills survived in %.1f s (%d while loading, %d between writes, %d inside a write:",
                all.kills, std::chrono::duration<double>(Clock::now() - begin).count(), all.at[0], all.at[1], inside);
    for (int p = 2; p < kPoints; ++p)
      std::printf("%s %d %s", p > 2 ? "," : "", all.at[static_cast<size_t>(p)], kPointNames[p]);
    std::printf(
        "); the file read back as the state the game had reached every time (%d different states), "
        "no unlock lost\n",
        static_cast<int>(std::count(all.states.begin(), all.states.end(), true)));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kill_prefs_test: %s\n", e.what());
    std::error_code ec;
    if (!work.empty()) fs::remove_all(work, ec);
    return 1;
  }
}
