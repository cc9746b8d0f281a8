// Physics: fixed steps of 0.02 s of game time. Each step moves gravity bodies, then finds the
// overlapping collider pairs and reports trigger enter / stay / exit.
//
// A pair is considered when at least one side is a trigger and at least one side moves: it has
// a body, is held by a pointer, or changed position since the previous step (a still tool under
// a finger counts). Two static colliders report nothing; a falling body (gravity on) reports
// nothing. Stay comes once per step for each such overlapping pair, also in the step of its
// enter. Events are computed for the whole step first, then dispatched in a fixed order (by the
// colliders' serials), each side hearing about the other. A collider removed, or on an object
// removed or deactivated, produces no further event from that moment, even later in the step.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class World;
class Object;
struct Collider;

struct Rect {
  float x0, y0, x1, y1;
  bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  Vec2 center() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
};

// The world-space bounds of a collider (a turned box gives its bounding rectangle).
Rect collider_rect(const Object& o, const Collider& c);

class Physics {
 public:
  enum class Event { Enter, Stay, Exit };
  struct Hooks {
    std::function<bool(const Object&)> held;  // a pointer holds it
    std::function<void(Object& self, Object& other, const Collider& other_col, bool two_d, Event e)> dispatch;
  };

  Physics(World& world, Hooks hooks) : world_(world), hooks_(std::move(hooks)) {}
  // Runs the fixed steps that fit in the accumulated game time.
  void advance(float game_dt);
  void step(float dt);

 private:
  World& world_;
  Hooks hooks_;
  double acc_ = 0;
  std::set<std::pair<uint64_t, uint64_t>> touching_;  // collider serial pairs
  std::vector<std::pair<uint64_t, Vec3>> last_pos_;   // (collider serial, position), by serial
  std::vector<uint32_t> cell_order_;                  // the broad phase's last sorted order
};

}  // namespace eng
