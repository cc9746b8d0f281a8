// The window benchmarks' shared start: the game's window opened on one scene.
#pragma once
#include <cstdio>
#include <string>

#include "platform/core/engine.h"
#include "platform/sdl/sdl_backend.h"

// Opens `backend`'s window for `engine` and loads `scene` in it; on failure prints
// "`who`: why" to stderr and returns false.
inline bool open_game_window(eng::Engine& engine, sdl::SdlBackend& backend, const std::string& scene, const char* who) {
  std::string error;
  if (!backend.init(engine, error)) {
    std::fprintf(stderr, "%s: %s\n", who, error.c_str());
    return false;
  }
  engine.set_backend(&backend);
  if (!engine.load_scene_now(scene, error)) {
    std::fprintf(stderr, "%s: %s\n", who, error.c_str());
    return false;
  }
  return true;
}
