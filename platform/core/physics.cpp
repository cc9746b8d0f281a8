#include "platform/core/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace eng {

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
    this->step(static_cast<float>(step));
  }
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
// Sorts the (cell, entry) list. Colliders seldom change cells between steps, so the entries are
// first laid out in the order the last step sorted them into and finished by insertion, which is
// linear when little moved; when much did (or the entries changed), a full sort.
void sort_cells(std::vector<std::pair<uint64_t, uint32_t>>& cells, std::vector<uint32_t>& last_order) {
  const size_t n = cells.size();
  bool done = false;
  if (last_order.size() == n && n > 0) {
    // cells[k].second are increasing entry numbers here; map each entry to its slot in cells.
    std::vector<uint32_t> slot_of(cells.back().second + 1, UINT32_MAX);
    for (size_t k = 0; k < n; ++k) slot_of[cells[k].second] = static_cast<uint32_t>(k);
    std::vector<std::pair<uint64_t, uint32_t>> laid;
    laid.reserve(n);
    for (const uint32_t e : last_order) {
      if (e >= slot_of.size() || slot_of[e] == UINT32_MAX) break;
      laid.push_back(cells[slot_of[e]]);
      slot_of[e] = UINT32_MAX;  // each entry once
    }
    if (laid.size() == n) {
      size_t shifts = 0;
      const size_t budget = 8 * n;
      for (size_t i = 1; i < n && shifts <= budget; ++i)
        for (size_t j = i; j > 0 && laid[j] < laid[j - 1] && shifts <= budget; --j, ++shifts)
          std::swap(laid[j], laid[j - 1]);
      if (shifts <= budget) {
        cells = std::move(laid);
        done = true;
      }
    }
  }
  if (!done) std::sort(cells.begin(), cells.end());
  last_order.resize(n);
  for (size_t k = 0; k < n; ++k) last_order[k] = cells[k].second;
}

// Broad phase: a uniform grid whose cells are as wide as the largest collider. Each entry goes
// into the cell of its centre; two rectangles no larger than a cell can only overlap when their
// cells touch, so each cell is paired with itself and four of its eight neighbours (the other
// four pair with it from their side). A rectangle much larger than the typical one (or not finite)
// is paired with every entry instead, so one huge collider cannot blow up the cells. Calls
// near(i, j), i < j, once for every pair that may overlap; the order of the calls does not matter,
// since events are sorted before they are dispatched.
template <class Near>
void for_each_near_pair(const std::vector<Entry>& entries, std::vector<uint32_t>& last_order, Near&& near) {
  const size_t n = entries.size();
  if (n < 2) return;
  if (n <= 32) {  // a handful: every pair is quicker than the grid
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) near(i, j);
    return;
  }
  auto extent = [](const Rect& r) {
    const double e = std::max(static_cast<double>(r.x1) - r.x0, static_cast<double>(r.y1) - r.y0);
    return std::isfinite(e) && std::isfinite(static_cast<double>(r.x0) + r.y0) ? e : -1.0;
  };
  double sum = 0;
  size_t counted = 0;
  for (const Entry& e : entries)
    if (const double x = extent(e.rect); x >= 0) sum += x, ++counted;
  const double limit = counted ? 4 * sum / static_cast<double>(counted) : 0;
  double cell = 0;
  for (const Entry& e : entries)
    if (const double x = extent(e.rect); x >= 0 && x <= limit) cell = std::max(cell, x);
  if (!(cell > 0)) cell = 1;
  constexpr double kMaxCell = 1e9;  // farther out (in cells) it goes to the big list
  std::vector<size_t> big;
  std::vector<std::pair<uint64_t, uint32_t>> cells;  // (cell of the centre, entry), sorted
  cells.reserve(n);
  // Cells in (x, y) order, negative ones first: the sign bit flipped makes unsigned order numeric.
  auto key = [](int64_t x, int64_t y) {
    const auto u = [](int64_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)) ^ 0x80000000u; };
    return (static_cast<uint64_t>(u(x)) << 32) | u(y);
  };
  for (size_t i = 0; i < n; ++i) {
    const Rect& r = entries[i].rect;
    const double x = extent(r);
    const double cx = std::floor((static_cast<double>(r.x0) + r.x1) * 0.5 / cell);
    const double cy = std::floor((static_cast<double>(r.y0) + r.y1) * 0.5 / cell);
    if (x < 0 || x > limit || std::fabs(cx) > kMaxCell || std::fabs(cy) > kMaxCell) {
      big.push_back(i);
      continue;
    }
    cells.push_back({key(static_cast<int64_t>(cx), static_cast<int64_t>(cy)), static_cast<uint32_t>(i)});
  }
  sort_cells(cells, last_order);
  // The neighbours' keys grow as the cells are walked in order, so each has a cursor that only
  // moves forward.
  constexpr std::pair<int, int> kNeighbours[4] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}};
  decltype(cells.begin()) cursor[4] = {cells.begin(), cells.begin(), cells.begin(), cells.begin()};
  for (auto a = cells.begin(); a != cells.end();) {
    auto b = a;
    while (b != cells.end() && b->first == a->first) ++b;
    for (auto p = a; p != b; ++p)
      for (auto q = p + 1; q != b; ++q) near(p->second, q->second);  // sorted by entry within a cell
    const int64_t cx = static_cast<int32_t>(static_cast<uint32_t>(a->first >> 32) ^ 0x80000000u);
    const int64_t cy = static_cast<int32_t>(static_cast<uint32_t>(a->first) ^ 0x80000000u);
    for (int k = 0; k < 4; ++k) {
      const uint64_t want = key(cx + kNeighbours[k].first, cy + kNeighbours[k].second);
      auto& c = cursor[k];
      while (c != cells.end() && c->first < want) ++c;
      for (auto q = c; q != cells.end() && q->first == want; ++q)
        for (auto p = a; p != b; ++p) near(std::min(p->second, q->second), std::max(p->second, q->second));
    }
    a = b;
  }
  for (size_t k = 0; k < big.size(); ++k) {
    const size_t i = big[k];
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      // A pair of two big ones once, from the earlier of them.
      if (j < i && std::binary_search(big.begin(), big.end(), j)) continue;
      near(std::min(i, j), std::max(i, j));
    }
  }
}

}  // namespace

void Physics::step(float dt) {
  const std::vector<Object*> objects = world_.objects();

  // Gravity first, so the overlaps see this step's positions.
  for (Object* o : objects) {
    if (!o->body || !o->body->gravity || !o->active() || o->destroy_pending()) continue;
    o->body->velocity.y -= 9.81f * o->body->gravity_scale * dt;
    Vec3 p = o->position();
    p.x += o->body->velocity.x * dt;
    p.y += o->body->velocity.y * dt;
    o->set_position(p);
  }

  std::vector<Entry> entries;
  // (serial, entry) sorted by serial: it finds last step's positions and, below, the colliders of
  // pairs that stopped touching. Serials are handed out in creation order, so it is mostly sorted.
  std::vector<std::pair<uint64_t, size_t>> by_serial;
  for (Object* o : objects) {
    if (!o->active() || o->destroy_pending()) continue;
    if (o->body && o->body->gravity) continue;  // falling pieces raise no events
    for (int k = 0; k < 2; ++k) {
      Collider* c = k == 0 ? o->box() : o->box2d();
      if (!c || !c->enabled) continue;
      const bool moving = o->body.has_value() || (hooks_.held && hooks_.held(*o));
      by_serial.push_back({c->serial, entries.size()});
      entries.push_back({o, c, collider_rect(*o, *c), moving, k == 1});
    }
  }
  if (!std::is_sorted(by_serial.begin(), by_serial.end())) std::sort(by_serial.begin(), by_serial.end());
  std::vector<std::pair<uint64_t, Vec3>> now_pos;
  now_pos.reserve(by_serial.size());
  auto last = last_pos_.begin();
  for (const auto& [serial, i] : by_serial) {
    const Vec3 p = entries[i].obj->position();
    now_pos.push_back({serial, p});
    while (last != last_pos_.end() && last->first < serial) ++last;
    if (last != last_pos_.end() && last->first == serial && !(last->second == p)) entries[i].moving = true;
  }
  last_pos_ = std::move(now_pos);

  struct Ev {
    uint64_t a, b;
    Event e;
    size_t i, j;
  };
  std::vector<Ev> events;
  std::set<std::pair<uint64_t, uint64_t>> touching;
  auto consider = [&](size_t i, size_t j) {
    const Entry &A = entries[i], &B = entries[j];
    // The rectangles first: they sit in the entries, while the colliders are spread over the heap.
    if (A.two_d != B.two_d || !A.rect.overlaps(B.rect) || A.obj == B.obj) return;
    if (!A.col->trigger && !B.col->trigger) return;
    auto key = std::minmax(A.col->serial, B.col->serial);
    touching.insert(key);
    const bool was = touching_.count(key) != 0;
    if (!was) events.push_back({key.first, key.second, Event::Enter, i, j});
    if (A.moving || B.moving) events.push_back({key.first, key.second, Event::Stay, i, j});
  };
  for_each_near_pair(entries, cell_order_, consider);
  // Pairs that stopped touching while both colliders are still there.
  auto entry_of = [&](uint64_t serial) -> const size_t* {
    auto it = std::lower_bound(by_serial.begin(), by_serial.end(), std::pair<uint64_t, size_t>{serial, 0});
    return it != by_serial.end() && it->first == serial ? &it->second : nullptr;
  };
  for (auto& key : touching_) {
    if (touching.count(key)) continue;
    const size_t *a = entry_of(key.first), *b = entry_of(key.second);
    if (!a || !b) continue;  // removed: no event
    events.push_back({key.first, key.second, Event::Exit, *a, *b});
  }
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
    if (!still_there(A) || !still_there(B)) continue;
    hooks_.dispatch(*B.obj, *A.obj, *A.col, A.two_d, ev.e);
  }
}

}  // namespace eng
