/*
 * Turns an object's world transform into the numbers SDL needs to draw a turned, flipped
 * rectangle, and tests that rectangle against a clip. axes_of reduces the transform to lengths, an
 * angle and a mirror flag. place combines these with size, pivot and flips, and the two tests read
 * only the finished Placement.
 */
#include "platform/sdl/placement.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"

namespace sdl {

namespace {
constexpr float kCullMargin = 2;  // pixels: linear filtering reaches a little past the rectangle
}

Axes axes_of(const eng::Object& o) {
  const eng::Vec3 s = o.world_scale();
  const eng::Mat3 r = o.world_rotation();
  eng::Vec3 ax{s.x, 0, 0}, ay{0, s.y, 0};
  if (!r.is_identity()) {
    ax = r * ax;
    ay = r * ay;
  }
  Axes a;
  // A negative cross product means the axes have changed handedness. Negating x then leaves a
  // plain turn: scale (-2, 1) gives -2, so mirrored is set, sx is 2 and the angle is 0.
  a.mirrored = ax.x * ay.y - ax.y * ay.x < 0;
  if (a.mirrored) ax = ax * -1.0f;
  a.sx = std::hypot(ax.x, ax.y);
  a.sy = std::hypot(ay.x, ay.y);
  a.angle = (ax.x == 0 && ax.y == 0) ? 0.0f : std::atan2(ax.y, ax.x) * eng::kRadToDeg;
  return a;
}

Placement place(eng::Vec2 pos, float w, float h, eng::Vec2 pivot, const Axes& ax, bool flip_x, bool flip_y) {
  Placement p;
  p.px = pos.x;
  p.py = pos.y;
  p.w = w;
  p.h = h;
  // A mirrored transform and flip_x cancel out when both are set.
  p.flip_h = ax.mirrored != flip_x;
  p.flip_v = flip_y;
  const float pvx = p.flip_h ? 1 - pivot.x : pivot.x;
  const float pvy = p.flip_v ? 1 - pivot.y : pivot.y;
  p.pivot_x = pvx * w;
  // A 100x40 rectangle with pivot (0.25, 0.25) and flip_h gets its pivot 75 pixels from the left
  // and 30 from the top.
  p.pivot_y = (1 - pvy) * h;  // pivot y counts up from the bottom
  p.angle = -static_cast<double>(ax.angle);
  return p;
}

bool beyond_reach(const Placement& p, const SDL_Rect& clip) {
  const float r = std::hypot(p.w, p.h);
  return p.px + r < static_cast<float>(clip.x) || p.px - r > static_cast<float>(clip.x + clip.w) ||
         p.py + r < static_cast<float>(clip.y) || p.py - r > static_cast<float>(clip.y + clip.h);
}

bool off_view(const Placement& p, const SDL_Rect& clip) {
  const double a = p.angle * (3.14159265358979323846 / 180.0);
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  for (const float x : {-p.pivot_x, p.w - p.pivot_x})
    for (const float y : {-p.pivot_y, p.h - p.pivot_y}) {
      const float rx = x * c - y * s, ry = x * s + y * c;  // SDL turns clockwise on screen
      x0 = first ? rx : std::min(x0, rx);
      x1 = first ? rx : std::max(x1, rx);
      y0 = first ? ry : std::min(y0, ry);
      y1 = first ? ry : std::max(y1, ry);
      first = false;
    }
  // A corner that is not finite counts as in view.
  if (!std::isfinite(x0 + x1 + y0 + y1)) return false;
  return p.px + x1 < static_cast<float>(clip.x) - kCullMargin ||
         p.px + x0 > static_cast<float>(clip.x + clip.w) + kCullMargin ||
         p.py + y1 < static_cast<float>(clip.y) - kCullMargin ||
         p.py + y0 > static_cast<float>(clip.y + clip.h) + kCullMargin;
}

}  // namespace sdl
