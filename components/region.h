// A target region of a level: an axis-aligned rectangle in world coordinates.
//
// Inside means strictly inside: x between the left and right bounds and y between the lower
// and upper bounds, a position exactly on a bound being outside. The drag tools test the
// dragged object's position after this frame's move.
//
//   constexpr mech::Region kShelf{0.15f, 1.78f, 0.8f, 1.36f};  // x from, x to, y from, y to
//   if (kShelf.contains(o.position())) ...
#pragma once
#include "platform/core/math.h"

namespace mech {

struct Region {
  float x0, x1, y0, y1;  // x from, x to, y from, y to: the column order of the level tables

  bool contains(eng::Vec3 p) const { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; }
  // The middle of the region, where a play script drops a tool.
  eng::Vec2 centre() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
};

}  // namespace mech
