#include <SDL.h>

#include <algorithm>

#include "app/data_folders.h"
#include "app/front_end.h"
#include "platform/core/engine.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/url_opener.h"

namespace app {
namespace {

// A frame longer than this (a stall, a dragged window) advances the game by this much only,
// so nothing jumps across the screen.
constexpr double kMaxFrameSeconds = 0.1;
// Paused in the background, the loop sleeps until an event comes, or this long at most.
constexpr int kPausedWaitMs = 100;

class WindowFrontEnd : public FrontEnd {
 public:
  WindowFrontEnd(const Options& opt, sdl::WindowOptions w) : step_(opt.frame_step()), backend_(std::move(w)) {}

  bool init(eng::Engine& engine, std::string& error) {
    if (!backend_.init(engine, error)) return false;
    engine.app().opener = sdl::open_url;
    last_ = SDL_GetPerformanceCounter();
    return true;
  }
  eng::Backend& backend() override { return backend_; }
  void fixed_frame(eng::Engine& engine) override {
    engine.frame(step_);
    backend_.wait_for_tick();
    last_ = SDL_GetPerformanceCounter();
  }
  // Real time: the time since the previous frame, paced at the display's rate (see
  // wait_for_tick). Paused, nothing is drawn: the loop waits for the window's next event instead.
  void free_frame(eng::Engine& engine) override {
    if (engine.paused()) {
      SDL_WaitEventTimeout(nullptr, kPausedWaitMs);
      engine.frame(0);
      last_ = SDL_GetPerformanceCounter();  // no jump when the game goes on
      return;
    }
    const uint64_t now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    engine.frame(std::clamp(dt, 0.0, kMaxFrameSeconds));
    backend_.wait_for_tick();
  }

 private:
  double step_;
  sdl::SdlBackend backend_;
  uint64_t last_ = 0;
};

}  // namespace

std::unique_ptr<FrontEnd> make_window(const Options& opt, eng::Engine& engine, std::string& error) {
  sdl::WindowOptions w;
  w.width = opt.window_w;
  w.height = opt.window_h;
  w.fullscreen = opt.fullscreen;
  // A script sees the same game whatever happens to the window; it pauses with `focus off`.
  w.pause_in_background = opt.play.empty() && !opt.monkey;
#ifdef __EMSCRIPTEN__
  // The page's data folder is kept in the browser's storage with every save: no raster cache
  // there. Browsers allow sound only after the player's first touch or key.
  w.sound_after_input = true;
#else
  // Sprites rasterised by an earlier run are read back instead of rasterised again.
  w.raster_cache = raster_cache_dir(opt);
  // What the first frame shows, rasterised at build time, so even the first start is warm.
  w.raster_seed = raster_seed_dir();
#endif
  auto front = std::make_unique<WindowFrontEnd>(opt, w);
  if (!front->init(engine, error)) return nullptr;
  return front;
}

}  // namespace app
