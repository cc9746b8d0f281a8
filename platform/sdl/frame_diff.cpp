#include "platform/sdl/frame_diff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sdl {

namespace {

constexpr size_t kMaxRegions = 8;          // more are merged: each costs a pass over the quads
constexpr size_t kMaxMergeable = 64;       // more than this: their bounding box, at once
constexpr size_t kMaxDiffCells = 1 << 16;  // quads before x after compared one by one, at most
constexpr double kWholeShare = 0.6;        // regions covering more of the view than this: redraw it all

double area(const SDL_Rect& r) { return static_cast<double>(r.w) * r.h; }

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
  const size_t nb = before.size() - head - tail, na = after.size() - head - tail;
  auto add = [&](const Quad& q) {
    SDL_Rect r;
    const SDL_Rect b = quad_bounds(q);
    if (SDL_IntersectRect(&b, &clip, &r)) out.push_back(r);
  };
  // Between the ends, the longest run of quads common to both frames, in order, stays too (a
  // pixel covered only by those is covered by the same quads in the same order before and
  // after); the others, in either frame, are redrawn. Two blinking corners of a room then cost
  // their own squares, not everything drawn between them.
  std::vector<bool> kept_b(nb, false), kept_a(na, false);
  if (nb > 0 && na > 0 && nb * na <= kMaxDiffCells) {
    static thread_local std::vector<uint16_t> len;  // len[i][j]: common run of before[i..], after[j..]
    const size_t w = na + 1;
    len.assign((nb + 1) * w, 0);
    for (size_t i = nb; i-- > 0;)
      for (size_t j = na; j-- > 0;)
        len[i * w + j] = before[head + i] == after[head + j] ? static_cast<uint16_t>(len[(i + 1) * w + j + 1] + 1)
                                                             : std::max(len[(i + 1) * w + j], len[i * w + j + 1]);
    for (size_t i = 0, j = 0; i < nb && j < na;) {
      if (before[head + i] == after[head + j]) {
        kept_b[i++] = kept_a[j++] = true;
      } else if (len[(i + 1) * w + j] >= len[i * w + j + 1]) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  for (size_t i = 0; i < nb; ++i)
    if (!kept_b[i]) add(before[head + i]);
  for (size_t j = 0; j < na; ++j)
    if (!kept_a[j]) add(after[head + j]);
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
  if (out.size() > kMaxMergeable) {
    SDL_Rect all = out[0];
    for (const SDL_Rect& r : out) all = merged(all, r);
    out.assign(1, all);
  }
  // Too many for a pass each: the two whose union adds least area become one, and so on.
  while (out.size() > kMaxRegions) {
    size_t bi = 0, bj = 1;
    double best = 0;
    for (size_t i = 0; i < out.size(); ++i)
      for (size_t j = i + 1; j < out.size(); ++j) {
        const SDL_Rect m = merged(out[i], out[j]);
        const double grow = area(m) - area(out[i]) - area(out[j]);
        if ((i == 0 && j == 1) || grow < best) {
          best = grow;
          bi = i;
          bj = j;
        }
      }
    out[bi] = merged(out[bi], out[bj]);
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
    // A union may reach over a third rectangle: those become one as well.
    for (bool again = true; again;) {
      again = false;
      for (size_t j = 0; j < out.size(); ++j)
        if (j != bi && overlaps(out[bi], out[j])) {
          out[bi] = merged(out[bi], out[j]);
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
          if (j < bi) --bi;
          again = true;
          break;
        }
    }
  }
  double total = 0;
  for (const SDL_Rect& r : out) total += area(r);
  return total <= kWholeShare * area(clip);
}

}  // namespace sdl
