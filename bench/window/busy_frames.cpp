// The game's drawn frames in a real window (run it under a display), for bench/window_bench.py:
//
//   busy_frames [SCENE] [--frames N] [--quads FILE]
//
// Opens the game's 1280x720 window on SCENE (default "main menu"), runs 2 s of frames so that
// every raster is made, then N frames (default 600) that each draw the whole picture and present
// it, as a moving screen does. Prints the CPU time (every thread of the process) and the wall
// time of those frames, per frame, and the quads a frame draws:
//   "frame cpu: X ms, wall: Y ms, quads: Q"
// With --quads, the last frame's quads are written to FILE, one a line, for
// plain_loop --quads-file, which draws the same quads each from a texture of its drawn size.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/engine.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_backend.h"

#include "frame_clock.h"
#include "game_window.h"

namespace {

bool write_quads(const sdl::Renderer& r, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (const sdl::Renderer::Quad& q : r.quads()) {
    int tw = 0, th = 0;
    SDL_QueryTexture(q.tex, nullptr, nullptr, &tw, &th);
    std::fprintf(f, "%d %d %d %d %d %d %.3f %.3f %.3f %.3f %.4f %.3f %.3f %d %d %d %d %d %d\n", tw, th, q.src.x,
                 q.src.y, q.src.w, q.src.h, static_cast<double>(q.dst.x), static_cast<double>(q.dst.y),
                 static_cast<double>(q.dst.w), static_cast<double>(q.dst.h), q.angle, static_cast<double>(q.centre.x),
                 static_cast<double>(q.centre.y), q.flip, q.turned ? 1 : 0, q.r, q.g, q.b, q.a);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scene = "main menu", quads;
  long frames = 600;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--quads") && i + 1 < argc) {
      quads = argv[++i];
    } else if (argv[i][0] != '-') {
      scene = argv[i];
    } else {
      std::fprintf(stderr, "usage: busy_frames [SCENE] [--frames N] [--quads FILE]\n");
      return 2;
    }
  }
  eng::Engine engine(eng::EngineConfig{TIDY_SOURCE_DIR, "", {TIDY_SOURCE_DIR}, 1, false});
  engine.log().set_stdout(false);
  sdl::WindowOptions opt;
  opt.sound = false;
  sdl::SdlBackend backend(opt);
  if (!open_game_window(engine, backend, scene, "busy_frames")) return 1;
  auto frame = [&] {
    backend.renderer()->invalidate();  // drawn whole, even where nothing moved
    engine.frame(1.0 / 60);
    backend.wait_for_tick();
  };
  for (int n = 0; n < 120; ++n) frame();
  FrameClock clock;
  clock.start();
  for (long n = 0; n < frames; ++n) frame();
  clock.print(frames, backend.renderer()->quads().size());
  if (!quads.empty() && !write_quads(*backend.renderer(), quads)) {
    std::fprintf(stderr, "busy_frames: cannot write %s\n", quads.c_str());
    return 1;
  }
  engine.set_backend(nullptr);
  return 0;
}
