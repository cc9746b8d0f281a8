/*
 * Fills the tables of SDL_mixer and SDL_ttf functions through which the callers reach both
 * libraries. The function lists in the header are expanded once to declare the slots and again
 * here to fill them, so a function added there gets both. Each table is a function-local static,
 * filled on the first call and only read afterwards.
 */
#include "platform/sdl/lib_loader.h"

#include <initializer_list>

#include "platform/core/shared_library.h"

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
// The runtime package installs the versioned name; the plain one usually comes with the
// development package.
constexpr std::initializer_list<const char*> kMixerNames = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};
constexpr std::initializer_list<const char*> kTtfNames = {"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"};
#endif

// Passes the function and its name as text: Mix_Init becomes TIDY_LIB_LOOKUP(Mix_Init,
// "Mix_Init").
#define TIDY_LIB_FIND(f) TIDY_LIB_LOOKUP(f, #f)

}  // namespace
#endif

#ifdef __EMSCRIPTEN__
// The page links both libraries into its one module: the tables point at them directly.
#define TIDY_LIB_TAKE(f) api.f = &::f;
// Cannot fail, so the error argument is left untouched and the result is never null.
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
  static const eng::SharedLibrary<MixerApi> loaded =
      eng::open_shared_library<MixerApi>(kMixerNames, [](void* lib, MixerApi& api) -> const char* {
        TIDY_MIXER_FUNCTIONS(TIDY_LIB_FIND)
        return nullptr;
      });
  // A failed load is remembered too: later calls do not try again, but copy the stored reason. On
  // success error is not written.
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}

const TtfApi* ttf_api(std::string* error) {
  static const eng::SharedLibrary<TtfApi> loaded =
      eng::open_shared_library<TtfApi>(kTtfNames, [](void* lib, TtfApi& api) -> const char* {
        TIDY_TTF_FUNCTIONS(TIDY_LIB_FIND)
        return nullptr;
      });
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}
#endif

}  // namespace sdl
