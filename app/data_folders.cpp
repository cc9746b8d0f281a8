/*
 * Picks the folders the game reads from and writes to, from the environment, the options and the
 * executable's place. Candidates are tried in a fixed order and the first that fits is returned.
 * An empty string means none was found; only the data root search also explains why.
 */
#include "app/data_folders.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/user_dirs.h"

namespace app {
namespace fs = std::filesystem;
namespace {

bool holds_scenes(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "scenes", ec);
}

// The executable's folder, as the system reports it (/proc/self/exe on Linux); empty if unknown.
fs::path executable_dir() {
  // SDL allocates this string, so it is copied into the path and then freed with SDL_free.
  char* base = SDL_GetBasePath();
  if (!base) return {};
  fs::path p(base);
  SDL_free(base);
  return p;
}

// Asks the file system rather than comparing text, so a symlink to the same folder matches. A
// folder that does not exist gives false instead of throwing.
bool same_folder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

}  // namespace

std::string find_data_root(std::string& error) {
  // Taken as it is, without looking for scenes/ in it.
  if (const char* env = std::getenv("TIDY_ROOT"); env && *env) return env;
  const fs::path exe = executable_dir();
  std::vector<std::string> looked;
  if (!exe.empty()) {
    // From /usr/games/ this gives /usr/share/tidyhome.
    const fs::path installed = (exe / ".." / "share" / "tidyhome").lexically_normal();
    if (holds_scenes(installed)) return installed.string();
    looked.push_back(installed.string());
#if defined(TIDY_BUILD_DIR) && defined(TIDY_SOURCE_DIR)
    if (same_folder(exe, TIDY_BUILD_DIR)) {
      if (holds_scenes(TIDY_SOURCE_DIR)) return TIDY_SOURCE_DIR;
      looked.push_back(TIDY_SOURCE_DIR);
    }
#endif
  }
  error = "cannot find the game's data (a folder holding scenes/ and assets/)";
  if (exe.empty()) error += "; the executable's folder is unknown (" + std::string(SDL_GetError()) + ")";
  for (size_t i = 0; i < looked.size(); ++i) error += (i == 0 ? "; looked in " : ", ") + looked[i];
  error += "; set TIDY_ROOT to the folder";
  return {};
}

std::string raster_seed_dir() {
  std::vector<std::string> dirs;
  if (char* base = SDL_GetBasePath()) {
    // SDL ends the base path with a separator, so none is added here.
    dirs.push_back(std::string(base) + "raster-seed");
    SDL_free(base);
  }
  std::string error;
  if (const std::string root = find_data_root(error); !root.empty()) dirs.push_back(root + "/raster-seed");
  std::error_code ec;
  for (const std::string& d : dirs)
    if (fs::is_directory(d, ec)) return d;
  return {};
}

std::string raster_cache_dir(const Options& opt) {
  // Returns before the clean-up below, so a run with its own data folder leaves the per-user
  // folders alone.
  if (!opt.data_dir.empty()) return opt.data_dir + "/raster-cache";
  std::string cache = eng::user_cache_dir();
  if (cache.empty()) return cache;
  // Earlier versions kept the cache beside the saves; it is ours to throw away.
  if (const std::string data = eng::user_data_dir(); !data.empty()) {
    std::error_code ec;
    fs::remove_all(data + "/raster-cache", ec);
  }
  return cache + "/raster-cache";
}

}  // namespace app
