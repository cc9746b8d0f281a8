/*
 * Fits the view into the screen and converts points both ways through the same viewport and scale,
 * so the two conversions are inverses.
 */
#include "platform/core/camera.h"

namespace eng {

Viewport Camera::viewport() const {
  const float sw = static_cast<float>(screen_w_), sh = static_cast<float>(screen_h_);
  Viewport v;
  // A 1280x720 screen (1.78) is wider than 1.5: the view is 1080x720, with 100-pixel bars.
  if (sw / sh > aspect) {  // bars left and right
    v.h = sh;
    v.w = sh * aspect;
  } else {  // bars top and bottom
    v.w = sw;
    v.h = sw / aspect;
  }
  v.x = (sw - v.w) * 0.5f;
  v.y = (sh - v.h) * 0.5f;
  return v;
}

float Camera::pixels_per_unit() const { return viewport().h / (2 * half_height); }

Vec3 Camera::screen_to_world(Vec3 s) const {
  const Viewport v = viewport();
  const float ppu = v.h / (2 * half_height);
  // Subtracting flips y: there, with the defaults, screen y 0 gives 360 / 112.5 = 3.2.
  return {center.x + (s.x - (v.x + v.w * 0.5f)) / ppu, center.y - (s.y - (v.y + v.h * 0.5f)) / ppu, s.z};
}

Vec3 Camera::world_to_screen(Vec3 w) const {
  const Viewport v = viewport();
  const float ppu = v.h / (2 * half_height);
  return {v.x + v.w * 0.5f + (w.x - center.x) * ppu, v.y + v.h * 0.5f - (w.y - center.y) * ppu, w.z};
}

}  // namespace eng
