/*
 * Builds the save and cache folder paths in two steps. The base comes from an environment variable
 * holding an absolute path, else from a fallback under the home folder; the game's subfolder is
 * then appended. An empty string passes through both steps when no home is known.
 */
#include "platform/core/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace eng {
namespace {

constexpr const char* kGameFolder = "/TidyHome/tidyhome";

bool absolute(const char* p) { return p && p[0] == '/'; }

std::string strip_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string home_dir() {
  if (const char* home = std::getenv("HOME"); absolute(home)) return home;
  // No usable $HOME (a service, a bare environment): the account's home folder.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no limit to report, hence the fixed size. found->pw_dir points
  // into this buffer, so it must outlive the copy into the returned string.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && absolute(found->pw_dir))
    return found->pw_dir;
  return {};
}

std::string game_folder(const std::string& base) {
  if (base.empty()) return base;
  // The root is dropped because kGameFolder starts with a slash, so "/" does not become
  // "//TidyHome/tidyhome".
  return (base == "/" ? "" : base) + kGameFolder;
}

}  // namespace

std::string xdg_base_dir(const char* variable, const char* fallback_under_home) {
  if (const char* v = std::getenv(variable); absolute(v)) return strip_trailing_slashes(v);
  const std::string home = home_dir();
  if (home.empty()) return {};
  const std::string h = strip_trailing_slashes(home);
  return (h == "/" ? "" : h) + "/" + fallback_under_home;
}

std::string user_data_dir() { return game_folder(xdg_base_dir("XDG_DATA_HOME", ".local/share")); }

std::string user_cache_dir() { return game_folder(xdg_base_dir("XDG_CACHE_HOME", ".cache")); }

}  // namespace eng
