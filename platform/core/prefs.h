// Integer preferences by key, kept across runs in one JSON file in the data directory.
//
// Every set is durable at once: the whole file is written to a temporary file of this save's
// own (a unique name, created exclusively, never through a link), fsync'd and renamed over the
// old one, so a process killed at any moment leaves either the old or the new file, never a torn
// one, and prefs.json is always a regular file.
//
// Two copies of the game may run at once (a double click on the icon): writers take an advisory
// lock (flock on "prefs.json.lock" beside the file), re-read the file under it and apply only the
// keys this copy changed, so one copy never undoes another's unlock.
//
// The reader takes regular files of at most 1 MiB. A file that cannot be read or parsed is set
// aside under a ".corrupt-N" name that was free (an older one is never overwritten), reported
// once on the log, and the game starts from defaults, but keeps every valid key of a file that
// held only some bad values.
#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace eng {

class Log;

class Prefs {
 public:
  static constexpr size_t kMaxFileBytes = 1 << 20;

  Prefs() = default;  // in memory only, nothing written (unit tests)
  Prefs(std::filesystem::path file, Log* log);

  // 0 when the key was never written.
  int get_int(const std::string& key) const;
  // Stores and saves at once. A key that is not UTF-8 text is refused with an error line.
  void set_int(const std::string& key, int value);
  bool has(const std::string& key) const { return values_.count(key) != 0; }
  const std::map<std::string, int>& values() const { return values_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  class Lock;
  void load();
  void save();
  // Reads the file as it is on disk now; false with a reason when it is there but does not read
  // (`out` then holds the valid keys it had). `absent` when there is no file.
  bool read_disk(std::map<std::string, int>& out, std::string& why, bool& absent) const;
  void set_aside(const std::string& why, size_t kept);
  bool write_file(const std::map<std::string, int>& values);

  std::filesystem::path file_;
  Log* log_ = nullptr;
  std::map<std::string, int> values_;
  std::set<std::string> changed_;  // keys this process has set: the only ones a save may change
  bool save_failing_ = false;
};

// Parses the text of a preferences file; false (and a reason naming the first bad key) when it is
// not a JSON object of integers. On false, `out` still holds every key whose value was valid, so
// one bad value loses nothing else. Exposed for the loader's tests and the fuzzer.
bool parse_prefs(const std::string& text, std::map<std::string, int>& out, std::string& why);

// Reads a preferences file: a regular file (not a link, device or pipe) of at most `cap` bytes.
// False with a reason otherwise; `absent` tells a missing file from one that does not read.
bool read_prefs_text(const std::filesystem::path& file, size_t cap, std::string& text, std::string& why, bool& absent);

}  // namespace eng
