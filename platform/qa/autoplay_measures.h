// How the autoplay measures: a child's hand and eye in world units and seconds (the view is
// 9.6 x 6.4), and the small sums on points and rectangles that its files share.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/math.h"
#include "platform/core/physics.h"

namespace eng::autoplay_detail {

constexpr float kFingerSpeed = 5.0f;    // units a second while carrying
constexpr float kRubSpeed = 3.0f;       // units a second while rubbing
constexpr float kFingerWidth = 0.15f;   // a child's fingertip is about this far across
constexpr float kWiggle = 0.3f;         // how far the finger moves to feel whether a thing follows
constexpr float kMoved = 0.3f;          // a move a child notices: more than the arrow's bob (0.2)
constexpr float kFaded = 0.08f;         // an opacity change a child notices
constexpr float kBackdropShare = 0.6f;  // of the view's area: a backdrop
constexpr double kMemorySeconds = 1.0;  // what "the last second" holds
constexpr double kRestSeconds = 0.2;    // the arrow rests when its tip stayed put this long
constexpr double kLookSeconds = 6.0;    // hands off the screen once every hint was tried
constexpr double kSearchBound = 15;     // x stuck_seconds: the longest search for where a thing goes

// "(1.25, -0.50)", for reports.
inline std::string point(Vec2 p) {
  char b[64];
  std::snprintf(b, sizeof b, "(%.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y));
  return b;
}

inline float dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline float area(const Rect& r) { return std::max(0.0f, r.x1 - r.x0) * std::max(0.0f, r.y1 - r.y0); }

inline bool inside(const Rect& inner, const Rect& outer) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

inline Rect grown(const Rect& r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

}  // namespace eng::autoplay_detail
