// The preferences file. The first byte picks what the rest is:
// - even: the text of a preferences file. parse_prefs either reads it or says why; what it reads
//   writes back (as the game saves) and reads again the same. Put on disk, the game's Prefs
//   loads the same values, or sets the file aside untouched, logs one error naming it and keeps
//   (and saves) just the valid keys parse_prefs found.
// - odd: a run of writes (key bytes up to a 0 byte, then 4 bytes of value). Every write the
//   game accepts is on disk: a new Prefs reads back exactly what the old one holds, with no
//   error; a write it refuses says so on the log.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harnesses.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace tidy_fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path& scratch() {
  static const fs::path dir = [] {
    // Memory-backed when there is one: every write is fsync'd, which costs nothing there.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string t = (base / "tidy-fuzz-prefs.XXXXXX").string();
    if (!mkdtemp(t.data())) broken("prefs", "cannot make a scratch folder");
    static std::string keep = t;
    std::atexit([] {
      std::error_code gone;
      fs::remove_all(keep, gone);
    });
    return fs::path(t);
  }();
  return dir;
}

void clear() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(scratch(), ec)) fs::remove_all(e.path(), ec);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Logged {
  eng::Log log;
  std::vector<std::string> errors;
  Logged() {
    log.set_stdout(false);
    log.add_sink([this](eng::LogLevel l, const std::string& t) {
      if (l == eng::LogLevel::Error) errors.push_back(t);
    });
  }
};

void read_file_text(const std::string& text) {
  std::map<std::string, int> values;
  std::string why;
  const bool ok = eng::parse_prefs(text, values, why);
  if (!ok && why.empty()) broken("prefs", "a refused file without a reason");
  if (ok) {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values) j[k] = v;
    std::map<std::string, int> again;
    if (!eng::parse_prefs(j.dump(1) + "\n", again, why) || again != values)
      broken("prefs", "values read from a file do not read back the same once written", why.c_str());
  }

  clear();
  const fs::path file = scratch() / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary);
    out << text;
  }
  Logged l;
  eng::Prefs p(file, &l.log);
  if (ok) {
    if (p.values() != values) broken("prefs", "the game's Prefs read other values than parse_prefs");
    if (!l.errors.empty()) broken("prefs", "a good file was complained about", l.errors[0].c_str());
    return;
  }
  if (p.values() != values) broken("prefs", "a bad file's valid keys are not the ones kept");
  if (l.errors.size() != 1 || l.errors[0].find(file.string()) == std::string::npos)
    broken("prefs", "a bad file must give one error naming it");
  std::error_code ec;
  if (values.empty() && fs::exists(fs::symlink_status(file, ec))) broken("prefs", "a bad file was not set aside");
  if (!values.empty()) {
    Logged again;
    eng::Prefs q(file, &again.log);
    if (!again.errors.empty() || q.values() != values) broken("prefs", "the valid keys of a bad file were not saved");
  }
  fs::path aside = file;
  aside += ".corrupt-1";
  if (slurp(aside) != text) broken("prefs", "the bad file set aside is not the file as it was");
}

void write_values(const uint8_t* data, size_t size) {
  clear();
  const fs::path file = scratch() / "prefs.json";
  Logged l;
  eng::Prefs p(file, &l.log);
  size_t i = 0;
  int writes = 0;
  while (i < size && writes < 64) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + i, 0, size - i));
    const size_t key_end = end ? static_cast<size_t>(end - data) : size;
    std::string key(reinterpret_cast<const char*>(data + i), key_end - i);
    i = key_end + 1;
    int32_t value = 0;
    if (i < size) std::memcpy(&value, data + i, std::min<size_t>(4, size - i));
    i += 4;
    const size_t errors_before = l.errors.size();
    p.set_int(key, value);
    ++writes;
    if (l.errors.size() == errors_before && p.get_int(key) != value)
      broken("prefs", "a write neither kept nor refused");
  }
  Logged again;
  eng::Prefs q(file, &again.log);
  if (!again.errors.empty()) broken("prefs", "the file the game wrote does not read back", again.errors[0].c_str());
  if (writes > 0 && q.values() != p.values() && l.errors.empty())
    broken("prefs", "written values did not all reach the file, and nothing was said");
}

}  // namespace

int prefs(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) read_file_text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  else write_values(data + 1, size - 1);
  return 0;
}

}  // namespace tidy_fuzz
