// A library opened when first needed instead of by the dynamic loader at start-up, its functions
// looked up by name into a table of pointers. The window back end opens SDL_mixer and SDL_ttf
// this way (platform/sdl/lib_loader.h), the HTTP client libcurl (platform/net/curl_api.h).
//
// The library stays open for the life of the process: its functions may be in use on any thread.
#pragma once
#include <SDL.h>

#include <initializer_list>
#include <string>

namespace eng {

template <class Api>
struct SharedLibrary {
  Api api;
  bool ok = false;
  std::string error;  // why it is not ok, naming the library and what was missing
};

// Opens the first library of `names` that opens, then fills the table: `fill(lib, api)` returns
// the name of the first function it cannot find, or null when it found them all.
template <class Api, class Fill>
SharedLibrary<Api> open_shared_library(std::initializer_list<const char*> names, Fill fill) {
  SharedLibrary<Api> out;
  void* lib = nullptr;
  for (const char* name : names)
    if ((lib = SDL_LoadObject(name))) break;
  if (!lib) {
    out.error = std::string(*names.begin()) + " cannot be opened: " + SDL_GetError();
    return out;
  }
  if (const char* missing = fill(lib, out.api)) {
    out.error = std::string(*names.begin()) + " has no " + missing;
    return out;  // the library stays open: it may be in use by the process already
  }
  out.ok = true;
  return out;
}

}  // namespace eng

// One slot of a table: `TIDY_LIB_LOOKUP(slot, "symbol")` inside a fill function.
#define TIDY_LIB_LOOKUP(slot, symbol) \
  if (!(api.slot = reinterpret_cast<decltype(api.slot)>(SDL_LoadFunction(lib, symbol)))) return symbol;
