// The folder of saved progress for one run.
//
// With --data-dir the folder must be usable: a developer or a test asked for it, so a folder
// that cannot be made is an error. Without it (a player's start) the per-user save folder is
// used (platform/core/user_dirs.h); when there is none to be had (no home, a read-only or missing
// home, a file in the folder's place) the game still starts: progress is kept in memory for the
// session and one warning says so. Headless runs without --data-dir keep everything in memory.
#pragma once
#include <string>

namespace app {

struct SaveFolder {
  std::string dir;      // empty: preferences in memory only
  std::string warning;  // set when a player's save folder could not be had
};

// False with `error` only when an explicit folder cannot be used.
bool choose_save_folder(const std::string& explicit_dir, bool headless, SaveFolder& out, std::string& error);

}  // namespace app
