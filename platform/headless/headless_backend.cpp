/*
 * Runs the engine without a window: each step() advances one frame by a fixed time, and presenting
 * only counts frames.
 */
#include "platform/headless/headless_backend.h"

#include "platform/core/engine.h"

namespace eng {

HeadlessBackend::HeadlessBackend(double frame_step, int screen_w, int screen_h)
    : step_(frame_step), w_(screen_w), h_(screen_h) {}

// Sizes from set_screen() reach the camera here, so a change takes effect at the next poll.
void HeadlessBackend::poll(Engine& engine) { engine.camera().set_screen(w_, h_); }

void HeadlessBackend::present(Engine&) { ++presented_; }

bool HeadlessBackend::screenshot(Engine& engine, const std::string& path, std::string& error) {
  if (!renderer_) {
    error = "no software renderer in this build";
    return false;
  }
  return renderer_(engine, path, error);
}

void HeadlessBackend::step(Engine& engine) const { engine.frame(step_); }

void HeadlessBackend::set_screen(int w, int h) {
  w_ = w;
  h_ = h;
}

}  // namespace eng
