#include <cstdio>
#include <string>

#include "app/content_tools.h"
#include "app/data_folders.h"
#include "platform/core/engine.h"
#include "platform/sdl/headless_render.h"

namespace app {

namespace {
// The window sizes a first start most often has: the default window and common screens.
constexpr int kSeedSizes[][2] = {{1280, 720}, {1920, 1080}, {1366, 768}, {1600, 900}, {2560, 1440}};
}  // namespace

int raster_seed(const Options& opt) {
  std::string error;
  const std::string root = find_data_root(error);
  if (root.empty()) {
    std::fprintf(stderr, "tidyhome: %s\n", error.c_str());
    return 1;
  }
  eng::Engine engine(eng::EngineConfig{root, "", {root}, 1, true});
  engine.log().set_stdout(false);
  if (!engine.load_scene_now(opt.scene, error)) {
    std::fprintf(stderr, "tidyhome: %s\n", error.c_str());
    return 1;
  }
  engine.frame(opt.frame_step());
  for (const auto& [w, h] : kSeedSizes) {
    engine.camera().set_screen(w, h);
    // A renderer of its own for each size: its first frame asks for what a window's first frame
    // of that size asks for.
    sdl::SurfaceRenderer r(opt.raster_seed);
    if (!r.draw(engine, error)) {
      std::fprintf(stderr, "tidyhome: raster seed at %dx%d: %s\n", w, h, error.c_str());
      return 1;
    }
  }
  std::printf("rasters of \"%s\"'s first frame written to %s\n", opt.scene.c_str(), opt.raster_seed.c_str());
  return 0;
}

}  // namespace app
