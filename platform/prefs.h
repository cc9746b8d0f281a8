// Integer preferences by key, kept across runs in one JSON file in the data directory.
//
// Every set is durable at once: the whole file is written to a temporary file, fsync'd and
// renamed over the old one, so a process killed at any moment leaves either the old or the new
// file, never a torn one. A file that cannot be read or parsed is set aside (renamed with a
// ".corrupt-N" suffix), reported once on the log, and the game starts from defaults.
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace eng {

class Log;

class Prefs {
 public:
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
  void load();
  void save();

  std::filesystem::path file_;
  Log* log_ = nullptr;
  std::map<std::string, int> values_;
};

// Parses the text of a preferences file; false (and a reason) when it is not a JSON object of
// integers. Exposed for the loader's tests and the fuzzer.
bool parse_prefs(const std::string& text, std::map<std::string, int>& out, std::string& why);

}  // namespace eng
