// The game's frames around a window resize, in a real window (run it under a display):
//
//   resize_frames [SCENE] [WxH] [--cache DIR]
//
// Opens the game's 1280x720 window on SCENE (default "main menu"), runs 1 s of frames, resizes
// the window to WxH (default 1920x1080) and prints the longest frame of the 2 s after it, in
// milliseconds, as "worst frame after resize: X ms" (bench/plain_loop --resize-at prints the
// same for a plain SDL2 loop). With --cache the raster cache lives in DIR (as warm as DIR is);
// without, there is none, so every new size is rasterised.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/engine.h"
#include "platform/sdl/sdl_backend.h"

#include "game_window.h"

int main(int argc, char** argv) {
  std::string scene = "main menu", cache;
  int w = 1920, h = 1080;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--cache") && i + 1 < argc) cache = argv[++i];
    else if (positional == 0 && ++positional) scene = argv[i];
    else if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2) return 2;
  }
  eng::Engine engine(eng::EngineConfig{TIDY_SOURCE_DIR, "", {TIDY_SOURCE_DIR}, 1, false});
  engine.log().set_stdout(false);
  sdl::WindowOptions opt;
  opt.sound = false;
  opt.raster_cache = cache;
  sdl::SdlBackend backend(opt);
  if (!open_game_window(engine, backend, scene, "resize_frames")) return 1;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double worst = 0;
  for (int n = 0; n < 180; ++n) {
    if (n == 60) SDL_SetWindowSize(backend.window(), w, h);
    engine.frame(1.0 / 60);
    backend.wait_for_tick();
    const Uint64 now = SDL_GetPerformanceCounter();
    if (n >= 60) worst = std::max(worst, static_cast<double>(now - last) / freq);
    last = now;
  }
  std::printf("worst frame after resize: %.1f ms\n", worst * 1000);
  engine.set_backend(nullptr);
  return 0;
}
