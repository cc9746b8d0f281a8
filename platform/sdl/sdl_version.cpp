// The SDL libraries this build runs on, for --help and bug reports.
#include <SDL.h>

#include <string>

namespace sdl {
std::string versions() {
  SDL_version v;
  SDL_GetVersion(&v);
  return "SDL " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}
}  // namespace sdl
