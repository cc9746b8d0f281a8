/*
 * Holds integer settings in a map and mirrors the whole map to a JSON file. The constructor loads
 * the file once; afterwards reads come from memory, and each accepted set_int() rewrites the file
 * through save(). Loading either takes the complete file or starts with an empty map.
 */
#include "platform/prefs.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log.h"

namespace eng {

namespace fs = std::filesystem;

// On failure out stays untouched, because values are gathered in a local map and moved over at the
// end.
bool parse_prefs(const std::string& text, std::map<std::string, int>& out, std::string& why) {
  // The false argument turns exceptions off; bad text comes back as a discarded value.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    why = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  std::map<std::string, int> values;
  for (auto& [key, v] : j.items()) {
    if (!v.is_number_integer()) {
      why = "value of \"" + key + "\" is not an integer";
      return false;
    }
    // Read as 64 bits first, so 3000000000 is refused instead of being cut down to an int.
    const auto n = v.get<int64_t>();
    if (n < INT_MIN || n > INT_MAX) {
      why = "value of \"" + key + "\" is out of range";
      return false;
    }
    values[key] = static_cast<int>(n);
  }
  out = std::move(values);
  return true;
}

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
      // The replace handler substitutes the bad bytes, so building this message does not throw as
      // the check above did.
      log_->error("preference key " + nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                  " is not UTF-8 text; not saved");
    }
    return;
  }
  // Memory is updated first: if the save fails, the value still holds for this run and goes out
  // with the next successful save.
  values_[key] = value;
  save();
}

void Prefs::load() {
  std::error_code ec;
  // A missing file is the normal first run and is not logged.
  if (!fs::exists(file_, ec)) return;
  std::string why;
  std::string text;
  if (fs::is_directory(file_, ec)) {
    why = "it is a directory";
  } else {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
      why = std::string("cannot open it: ") + std::strerror(errno);
    } else {
      std::ostringstream ss;
      ss << in.rdbuf();
      text = ss.str();
      if (parse_prefs(text, values_, why)) return;
    }
  }
  // Set the bad file aside, never overwrite it: a parent may want it back.
  fs::path aside;
  // With .corrupt-1 and .corrupt-2 already present, the loop stops at .corrupt-3.
  for (int n = 1; n < 1000; ++n) {
    aside = file_;
    aside += ".corrupt-" + std::to_string(n);
    if (!fs::exists(aside, ec)) break;
  }
  fs::rename(file_, aside, ec);
  values_.clear();
  if (log_) {
    log_->error("preferences file " + file_.string() + " is unreadable (" + why + "); moved to " +
                aside.string() + (ec ? " failed: " + ec.message() : "") + ", starting from defaults");
  }
}

void Prefs::save() {
  if (file_.empty()) return;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  const std::string text = j.dump(1) + "\n";

  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  // The temporary file sits beside the target, since rename cannot cross file systems.
  fs::path tmp = file_;
  tmp += ".tmp";
  auto fail = [&](const char* what) {
    if (log_) log_->error(std::string("cannot save preferences (") + what + "): " + std::strerror(errno));
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("open");
  size_t done = 0;
  // write() may take only part of the text, so the loop continues from done and retries when a
  // signal interrupts it.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return fail("write");
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a power cut could leave the final name on
  // an incomplete file.
  if (::fsync(fd) != 0) {
    ::close(fd);
    return fail("fsync");
  }
  ::close(fd);
  if (::rename(tmp.c_str(), file_.c_str()) != 0) return fail("rename");
  // Make the rename itself durable.
  int dir = ::open(file_.has_parent_path() ? file_.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open the directory is not reported, as the new file is already in place.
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
}

}  // namespace eng
