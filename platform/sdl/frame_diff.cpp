#include "platform/sdl/frame_diff.h"

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {

constexpr size_t kMaxRegions = 8;    // more are merged into one: each costs a pass over the quads
constexpr double kWholeShare = 0.6;  // regions covering more of the view than this: redraw it all

SDL_Rect merged(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

SDL_Rect quad_bounds(const Quad& q) {
  float x0 = q.dst.x, y0 = q.dst.y, x1 = q.dst.x + q.dst.w, y1 = q.dst.y + q.dst.h;
  if (q.turned && q.angle != 0) {
    // SDL turns the rectangle clockwise on screen about dst + centre.
    const double a = q.angle * (3.14159265358979323846 / 180.0);
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    const float px = q.dst.x + q.centre.x, py = q.dst.y + q.centre.y;
    bool first = true;
    for (const float x : {q.dst.x - px, q.dst.x + q.dst.w - px})
      for (const float y : {q.dst.y - py, q.dst.y + q.dst.h - py}) {
        const float rx = px + x * c - y * s, ry = py + x * s + y * c;
        x0 = first ? rx : std::min(x0, rx);
        x1 = first ? rx : std::max(x1, rx);
        y0 = first ? ry : std::min(y0, ry);
        y1 = first ? ry : std::max(y1, ry);
        first = false;
      }
  }
  // Far outside any screen, or not a number: the whole plane (clipped by the caller).
  constexpr float kFar = 1 << 24;
  if (!(x0 > -kFar && y0 > -kFar && x1 < kFar && y1 < kFar)) return {-(1 << 24), -(1 << 24), 1 << 25, 1 << 25};
  const int ix0 = static_cast<int>(std::floor(x0)) - 1, iy0 = static_cast<int>(std::floor(y0)) - 1;
  const int ix1 = static_cast<int>(std::ceil(x1)) + 1, iy1 = static_cast<int>(std::ceil(y1)) + 1;
  return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool changed_regions(const std::vector<Quad>& before, const std::vector<Quad>& after, const SDL_Rect& clip,
                     std::vector<SDL_Rect>& out) {
  out.clear();
  const size_t n = std::min(before.size(), after.size());
  size_t head = 0;
  while (head < n && before[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < n - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
  auto add = [&](const Quad& q) {
    SDL_Rect r;
    const SDL_Rect b = quad_bounds(q);
    if (SDL_IntersectRect(&b, &clip, &r)) out.push_back(r);
  };
  for (size_t i = head; i < before.size() - tail; ++i) add(before[i]);
  for (size_t i = head; i < after.size() - tail; ++i) add(after[i]);
  // Overlapping rectangles become one, until none overlap.
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < out.size() && !again; ++i)
      for (size_t j = i + 1; j < out.size(); ++j)
        if (overlaps(out[i], out[j])) {
          out[i] = merged(out[i], out[j]);
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
          again = true;
          break;
        }
  }
  if (out.size() > kMaxRegions) {
    SDL_Rect all = out[0];
    for (const SDL_Rect& r : out) all = merged(all, r);
    out.assign(1, all);
  }
  double area = 0;
  for (const SDL_Rect& r : out) area += static_cast<double>(r.w) * r.h;
  return area <= kWholeShare * static_cast<double>(clip.w) * clip.h;
}

}  // namespace sdl
