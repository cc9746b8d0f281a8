#include "platform/core/asset_file.h"

#include <SDL.h>

namespace eng {

namespace {
// No file of the game comes near this; a size beyond it is a folder or a broken stream.
constexpr Sint64 kMaxAssetBytes = Sint64{256} << 20;
}  // namespace

bool read_asset(const std::string& path, std::string& out) {
  out.clear();
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return false;
  bool ok = true;
  const Sint64 size = SDL_RWsize(rw);
  if (size > kMaxAssetBytes) {
    ok = false;
  } else if (size > 0) {
    out.resize(static_cast<size_t>(size));
    ok = SDL_RWread(rw, out.data(), 1, out.size()) == out.size();
  } else {
    // A stream that does not know its size (or an empty file): read to its end.
    char buf[16384];
    for (size_t n; ok && (n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0;) {
      out.append(buf, n);
      ok = static_cast<Sint64>(out.size()) <= kMaxAssetBytes;
    }
  }
  SDL_RWclose(rw);
  if (!ok) out.clear();
  return ok;
}

bool asset_exists(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

}  // namespace eng
