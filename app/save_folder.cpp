/*
 * Picks the folder for saves and makes sure it exists and can be written. A folder the user named
 * must work, or the call fails; trouble with the default one only sets a warning and leaves dir
 * empty, so the game can still start.
 */
#include "app/save_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/user_dirs.h"

namespace app {
namespace {

// Empty when `dir` is (now) a folder this process can write in, else why not.
std::string make_folder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Checks ec because create_directories also returns false when the folder already exists.
  if (ec) return ec.message();
  if (!std::filesystem::is_directory(dir, ec)) return "not a folder";
  // Creating files in a folder takes both write and search permission.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

bool choose_save_folder(const std::string& explicit_dir, bool headless, SaveFolder& out, std::string& error) {
  out = {};
  if (!explicit_dir.empty()) {
    if (const std::string why = make_folder(explicit_dir); !why.empty()) {
      error = "cannot use data folder " + explicit_dir + ": " + why;
      return false;
    }
    out.dir = explicit_dir;
    return true;
  }
  // Comes after the explicit folder, so a headless run given one still uses it.
  if (headless) return true;
  const std::string dir = eng::user_data_dir();
  std::string why;
  if (dir.empty()) why = "no save folder: neither $XDG_DATA_HOME nor a home folder is set";
  else if (const std::string fault = make_folder(dir); !fault.empty())
    why = "cannot make the save folder " + dir + ": " + fault;
  if (why.empty()) {
    out.dir = dir;
  } else {
    out.warning = why + "; progress is kept for this session only (give a folder with --data-dir)";
  }
  return true;
}

}  // namespace app
