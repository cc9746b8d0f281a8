// The headless back end: the normal engine loop with no window, no sound device and a virtual
// clock, for play scripts, benchmarks and tests.
//
// - poll() sets the camera's screen size (1280x720 unless told otherwise); no events come from
//   anywhere but what a play script or test pushes into engine.input().
// - present() draws nothing and keeps nothing: the engine state after a frame is the frame.
// - screenshot() hands the engine to a renderer the application installs (the SDL front end's
//   software renderer), so this library does not depend on SDL rendering. Without one it fails.
// - Virtual clock: step(engine) runs one Engine::frame with the fixed frame step as real time,
//   whatever the time scale; game time is that step times the time scale, as the engine does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/backend.h"

namespace eng {

class HeadlessBackend : public Backend {
 public:
  // Draws the engine's current frame into a PNG file; false with a reason.
  using Renderer = std::function<bool(Engine&, const std::string& path, std::string& error)>;

  // `frame_step` is the fixed step in seconds (1 / fps).
  explicit HeadlessBackend(double frame_step = 1.0 / 60, int screen_w = 1280, int screen_h = 720);

  void poll(Engine& engine) override;
  void present(Engine& engine) override;
  bool screenshot(Engine& engine, const std::string& path, std::string& error) override;

  // Runs one frame on the virtual clock.
  void step(Engine& engine) const;
  double frame_step() const { return step_; }
  void set_screen(int w, int h);
  void set_renderer(Renderer r) { renderer_ = std::move(r); }
  // Frames presented so far.
  uint64_t presented() const { return presented_; }

 private:
  double step_;
  int w_, h_;
  Renderer renderer_;
  uint64_t presented_ = 0;
};

}  // namespace eng
