#include "platform/sdl/lib_loader.h"

#include <SDL2/SDL.h>

#include <initializer_list>

namespace sdl {

#ifndef __EMSCRIPTEN__
namespace {

// The names the libraries' packages install, per platform.
#if defined(_WIN32)
constexpr std::initializer_list<const char*> kMixerNames = {"SDL2_mixer.dll"};
constexpr std::initializer_list<const char*> kTtfNames = {"SDL2_ttf.dll"};
#elif defined(__APPLE__)
constexpr std::initializer_list<const char*> kMixerNames = {"libSDL2_mixer-2.0.0.dylib", "libSDL2_mixer.dylib"};
constexpr std::initializer_list<const char*> kTtfNames = {"libSDL2_ttf-2.0.0.dylib", "libSDL2_ttf.dylib"};
#else
constexpr std::initializer_list<const char*> kMixerNames = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};
constexpr std::initializer_list<const char*> kTtfNames = {"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"};
#endif

template <class Api>
struct Loaded {
  Api api;
  bool ok = false;
  std::string error;
};

// Opens the first library of `names` that opens and looks up every function with `fill`.
template <class Api, class Fill>
Loaded<Api> load(std::initializer_list<const char*> names, Fill fill) {
  Loaded<Api> out;
  void* lib = nullptr;
  for (const char* name : names)
    if ((lib = SDL_LoadObject(name))) break;
  if (!lib) {
    out.error = std::string(*names.begin()) + " cannot be opened: " + SDL_GetError();
    return out;
  }
  const char* missing = fill(lib, out.api);
  if (missing) {
    out.error = std::string(*names.begin()) + " has no " + missing;
    return out;  // the library stays open: it may be in use by the process already
  }
  out.ok = true;
  return out;
}

#define TIDY_LIB_FIND(f) \
  if (!(api.f = reinterpret_cast<decltype(api.f)>(SDL_LoadFunction(lib, #f)))) return #f;

}  // namespace
#endif

#ifdef __EMSCRIPTEN__
// The page links both libraries into its one module: the tables point at them directly.
#define TIDY_LIB_TAKE(f) api.f = &::f;
const MixerApi* mixer_api(std::string*) {
  static const MixerApi api = [] {
    MixerApi api;
    TIDY_MIXER_FUNCTIONS(TIDY_LIB_TAKE)
    return api;
  }();
  return &api;
}

const TtfApi* ttf_api(std::string*) {
  static const TtfApi api = [] {
    TtfApi api;
    TIDY_TTF_FUNCTIONS(TIDY_LIB_TAKE)
    return api;
  }();
  return &api;
}
#else
const MixerApi* mixer_api(std::string* error) {
  static const Loaded<MixerApi> loaded = load<MixerApi>(kMixerNames, [](void* lib, MixerApi& api) -> const char* {
    TIDY_MIXER_FUNCTIONS(TIDY_LIB_FIND)
    return nullptr;
  });
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}

const TtfApi* ttf_api(std::string* error) {
  static const Loaded<TtfApi> loaded = load<TtfApi>(kTtfNames, [](void* lib, TtfApi& api) -> const char* {
    TIDY_TTF_FUNCTIONS(TIDY_LIB_FIND)
    return nullptr;
  });
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}
#endif

}  // namespace sdl
