#include "platform/core/prefs.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/log.h"

namespace eng {

namespace fs = std::filesystem;

bool parse_prefs(const std::string& text, std::map<std::string, int>& out, std::string& why) {
  out.clear();
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    why = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  bool ok = true;
  auto bad = [&](const std::string& reason) {
    if (ok) why = reason;
    ok = false;
  };
  for (auto& [key, v] : j.items()) {
    if (!v.is_number_integer()) {
      bad("value of \"" + key + "\" is not an integer");
      continue;
    }
    // Unsigned beyond INT64_MAX would wrap in get<int64_t>.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)) {
      bad("value of \"" + key + "\" is out of range");
      continue;
    }
    const auto n = v.get<int64_t>();
    if (n < INT_MIN || n > INT_MAX) {
      bad("value of \"" + key + "\" is out of range");
      continue;
    }
    out[key] = static_cast<int>(n);
  }
  return ok;
}

bool read_prefs_text(const fs::path& file, size_t cap, std::string& text, std::string& why, bool& absent) {
  absent = false;
  text.clear();
  // O_NONBLOCK: opening a planted pipe must not wait for a writer. O_NOFOLLOW: the file is ours,
  // a link in its place is not read through.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) {
      absent = true;
      why = "there is no file";
    } else if (errno == ELOOP) {
      why = "it is a link, not a regular file";
    } else {
      why = std::string("cannot open it: ") + std::strerror(errno);
    }
    return false;
  }
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) != 0) {
    why = std::string("cannot stat it: ") + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = "it is a directory";
  } else if (!S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > cap) {
    why = "it is larger than " + std::to_string(cap) + " bytes";
  } else {
    ok = true;
    char buf[16384];
    while (ok) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::string("cannot read it: ") + std::strerror(errno);
        ok = false;
      } else if (n == 0) {
        break;
      } else if (text.size() + static_cast<size_t>(n) > cap) {
        why = "it is larger than " + std::to_string(cap) + " bytes";
        ok = false;
      } else {
        text.append(buf, static_cast<size_t>(n));
      }
    }
  }
  ::close(fd);
  if (!ok) text.clear();
  return ok;
}

// The advisory lock that serialises the writers of every copy of the game. Without a lock file
// (a read-only folder) the copy goes on unlocked: its saves fail and say so anyway.
class Prefs::Lock {
 public:
  explicit Lock(const fs::path& file) {
    fs::path lock = file;
    lock += ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~Lock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  int fd_ = -1;
};

Prefs::Prefs(fs::path file, Log* log) : file_(std::move(file)), log_(log) { load(); }

int Prefs::get_int(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void Prefs::set_int(const std::string& key, int value) {
  // The file is JSON text: a key that is not UTF-8 could never be written, and would stop every
  // later save too, so it is refused here.
  try {
    (void)nlohmann::json(key).dump();
  } catch (const nlohmann::json::type_error&) {
    if (log_) {
      log_->error("preference key " +
                  nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                  " is not UTF-8 text; not saved");
    }
    return;
  }
  values_[key] = value;
  changed_.insert(key);
  save();
}

bool Prefs::read_disk(std::map<std::string, int>& out, std::string& why, bool& absent) const {
  std::string text;
  out.clear();
  if (!read_prefs_text(file_, kMaxFileBytes, text, why, absent)) return false;
  return parse_prefs(text, out, why);
}

void Prefs::load() {
  std::error_code ec;
  const Lock lock(file_);
  // Under the lock no other copy is between creating and renaming a temporary file, so any left
  // is from a copy that was killed mid-save.
  const std::string tmp_prefix = file_.filename().string() + ".tmp";
  for (const auto& e : fs::directory_iterator(file_.parent_path().empty() ? "." : file_.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(tmp_prefix, 0) == 0) fs::remove(e.path(), ec);
  }
  std::string why;
  bool absent = false;
  if (read_disk(values_, why, absent) || absent) return;
  set_aside(why, values_.size());
  if (!values_.empty()) write_file(values_);
}

void Prefs::set_aside(const std::string& why, size_t kept) {
  // Set the bad file aside under a free name, never over an older one: a parent may want it back.
  fs::path aside;
  std::string failed;
  for (unsigned n = 1;; ++n) {
    aside = file_;
    aside += ".corrupt-" + std::to_string(n);
#if defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) break;
    if (errno == EEXIST && n < 1000000) continue;
#else
    errno = ENOSYS;
#endif
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without no-replace renames: check first (a small race, only there).
      std::error_code ec;
      if (fs::exists(fs::symlink_status(aside, ec)) && n < 1000000) continue;
      if (::rename(file_.c_str(), aside.c_str()) == 0) break;
    }
    failed = std::strerror(errno);
    break;
  }
  if (log_) {
    log_->error("preferences file " + file_.string() + " is unreadable (" + why + "); moved to " + aside.string() +
                (failed.empty() ? "" : " failed: " + failed) +
                (kept ? ", keeping its " + std::to_string(kept) + " valid values" : ", starting from defaults"));
  }
}

void Prefs::save() {
  if (file_.empty()) return;
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  const Lock lock(file_);
  // What another copy saved meanwhile stays, except for the keys this copy changed.
  std::map<std::string, int> disk;
  std::string why;
  bool absent = false;
  if (!read_disk(disk, why, absent) && !absent) set_aside(why, disk.size());
  std::map<std::string, int> merged = values_;
  for (const auto& [k, v] : disk)
    if (!changed_.count(k)) merged[k] = v;
  values_ = std::move(merged);
  write_file(values_);
}

bool Prefs::write_file(const std::map<std::string, int>& values) {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values) j[k] = v;
  const std::string text = j.dump(1) + "\n";

  fs::path tmp;
  auto fail = [&](const char* what) {
    const int err = errno;
    if (!tmp.empty()) ::unlink(tmp.c_str());
    // Once per spell of failures: a read-only folder would otherwise log every single change.
    if (log_ && !save_failing_)
      log_->error(std::string("cannot save preferences (") + what + "): " + std::strerror(err));
    save_failing_ = true;
    return false;
  };
  // A name of this save's own: another copy's save, or a link planted in the folder, is never
  // written through.
  static std::mt19937_64 rng{std::random_device{}()};
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = file_;
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".tmp-%d-%016llx", static_cast<int>(::getpid()),
                  static_cast<unsigned long long>(rng()));
    tmp += suffix;
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) {
      tmp.clear();
      return fail("open");
    }
  }
  if (fd < 0) {
    tmp.clear();
    return fail("open");
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return fail("write");
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    ::close(fd);
    return fail("fsync");
  }
  ::close(fd);
  if (::rename(tmp.c_str(), file_.c_str()) != 0) return fail("rename");
  // Make the rename itself durable.
  int dir = ::open(file_.has_parent_path() ? file_.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
#ifdef __EMSCRIPTEN__
  // In the browser the file lives in memory; the page copies the data folder to its storage
  // (IndexedDB, one transaction) now.
  EM_ASM({
    if (Module.tidySyncData) Module.tidySyncData();
  });
#endif
  save_failing_ = false;
  return true;
}

}  // namespace eng
