/*
 * Turns frame time into fixed steps, and each step into gravity motion and trigger events between
 * axis-aligned rectangles. advance() saves up time and calls step(), which first moves bodies
 * under gravity, then lists the enabled colliders and compares each pair. The pairs touching now
 * are checked against those kept from the previous step to choose Enter, Stay or Exit. Events are
 * collected before the first one is dispatched, so what a handler changes cannot disturb the pair
 * search.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/world.h"

namespace eng {

// A rotated box is replaced by the upright rectangle that encloses it, so overlaps near its
// corners are approximate. Half sizes 2 and 1 turned by 90 degrees become 1 and 2.
Rect collider_rect(const Object& o, const Collider& c) {
  const Vec3 s = o.world_scale();
  const float hw = std::fabs(c.size.x * s.x) * 0.5f, hh = std::fabs(c.size.y * s.y) * 0.5f;
  Vec3 off{c.center.x * s.x, c.center.y * s.y, 0};
  const float z = o.euler().z;
  float ex = hw, ey = hh;
  if (z != 0) {
    const float r = z * kDegToRad, cs = std::cos(r), sn = std::sin(r);
    off = {off.x * cs - off.y * sn, off.x * sn + off.y * cs, 0};
    ex = std::fabs(hw * cs) + std::fabs(hh * sn);
    ey = std::fabs(hw * sn) + std::fabs(hh * cs);
  }
  const Vec3 p = o.position();
  return {p.x + off.x - ex, p.y + off.y - ey, p.x + off.x + ex, p.y + off.y + ey};
}

void Physics::advance(float game_dt) {
  acc_ += game_dt;
  constexpr double step = Engine::kPhysicsStep;
  // A small tolerance keeps 0.02 s frames from drifting into a missing step.
  while (acc_ + 1e-7 >= step) {
    acc_ -= step;
    // The local constant hides the method's name, hence this->.
    this->step(static_cast<float>(step));
  }
  // The tolerance can run a step slightly early and leave a tiny negative remainder.
  if (acc_ < 0) acc_ = 0;
}

namespace {
struct Entry {
  Object* obj;
  Collider* col;
  Rect rect;
  bool moving;
  bool two_d;
};
}  // namespace

void Physics::step(float dt) {
  ++steps_;
  const std::vector<Object*> objects = world_.objects();

  // Gravity first, so the overlaps see this step's positions.
  for (Object* o : objects) {
    if (!o->body || !o->body->gravity || !o->active() || o->destroy_pending()) continue;
    // Velocity changes before position, so the new speed already counts in this step.
    o->body->velocity.y -= 9.81f * o->body->gravity_scale * dt;
    Vec3 p = o->position();
    p.x += o->body->velocity.x * dt;
    p.y += o->body->velocity.y * dt;
    o->set_position(p);
  }

  std::vector<Entry> entries;
  std::unordered_map<uint64_t, Vec3> now_pos;
  for (Object* o : objects) {
    if (!o->active() || o->destroy_pending()) continue;
    if (o->body && o->body->gravity) continue;  // falling pieces raise no events
    for (int k = 0; k < 2; ++k) {
      Collider* c = k == 0 ? o->box() : o->box2d();
      if (!c || !c->enabled) continue;
      const Vec3 p = o->position();
      now_pos[c->serial] = p;
      auto it = last_pos_.find(c->serial);
      // A collider without a position from the previous step counts as not moved.
      const bool moved = it != last_pos_.end() && !(it->second == p);
      const bool moving = o->body.has_value() || moved || (hooks_.held && hooks_.held(*o));
      entries.push_back({o, c, collider_rect(*o, *c), moving, k == 1});
    }
  }
  last_pos_ = std::move(now_pos);

  struct Ev {
    uint64_t a, b;
    Event e;
    size_t i, j;
  };
  std::vector<Ev> events;
  std::set<std::pair<uint64_t, uint64_t>> touching;
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      const Entry &A = entries[i], &B = entries[j];
      if (A.two_d != B.two_d || A.obj == B.obj) continue;
      if (!A.col->trigger && !B.col->trigger) continue;
      if (!A.rect.overlaps(B.rect)) continue;
      // Ordering the serials gives a pair the same key whichever entry comes first in the list.
      auto key = std::minmax(A.col->serial, B.col->serial);
      touching.insert(key);
      const bool was = touching_.count(key) != 0;
      if (!was) events.push_back({key.first, key.second, Event::Enter, i, j});
      // A new pair with a moving side gets both Enter and Stay in one step; a resting pair gets no
      // Stay.
      if (A.moving || B.moving) events.push_back({key.first, key.second, Event::Stay, i, j});
    }
  }
  // Pairs that stopped touching while both colliders are still there.
  std::unordered_map<uint64_t, size_t> index;
  for (size_t i = 0; i < entries.size(); ++i) index[entries[i].col->serial] = i;
  for (auto& key : touching_) {
    if (touching.count(key)) continue;
    auto a = index.find(key.first), b = index.find(key.second);
    if (a == index.end() || b == index.end()) continue;  // removed: no event
    events.push_back({key.first, key.second, Event::Exit, a->second, b->second});
  }
  // Replaced before dispatch. A pair dropped because a collider was disabled gets a new Enter if
  // it overlaps again later.
  touching_ = std::move(touching);

  std::stable_sort(events.begin(), events.end(), [](const Ev& x, const Ev& y) {
    if (x.a != y.a) return x.a < y.a;
    if (x.b != y.b) return x.b < y.b;
    return static_cast<int>(x.e) < static_cast<int>(y.e);
  });

  auto still_there = [](const Entry& e) {
    return !e.col->removed && e.col->enabled && e.obj->active() && !e.obj->destroy_pending();
  };
  for (const Ev& ev : events) {
    Entry& A = entries[ev.i];
    Entry& B = entries[ev.j];
    if (!still_there(A) || !still_there(B)) continue;
    hooks_.dispatch(*A.obj, *B.obj, *B.col, A.two_d, ev.e);
    // The first handler may have disabled or destroyed either side, so both are checked again
    // before the mirrored call.
    if (!still_there(A) || !still_there(B)) continue;
    hooks_.dispatch(*B.obj, *A.obj, *A.col, A.two_d, ev.e);
  }
}

}  // namespace eng
