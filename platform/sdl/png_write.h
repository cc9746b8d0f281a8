// PNG files of surfaces, written fast: zlib's fastest level with the Sub filter, which keeps flat
// art and screenshots about as small as the default level does at a fraction of the time (a
// 1280x720 screenshot: ~10 ms instead of ~45 ms). The pixels read back are the same.
#pragma once
#include <string>

struct SDL_Surface;

namespace sdl {

// Writes `s` (any 24- or 32-bit format; stored as 8-bit RGBA) to `path` through a temporary
// file and a rename; false with a reason.
bool save_png(const SDL_Surface* s, const std::string& path, std::string& error);

}  // namespace sdl
