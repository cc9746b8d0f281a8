/*
 * Owns the scene objects in reusable slots and indexes them by creation order, name and behaviour
 * serial. Destruction has two phases: destroy() only marks a subtree, and flush_destroyed() later
 * takes the marked objects out of the indexes and frees them. Handles carry a slot's generation,
 * so one kept past its object's end resolves to null.
 */
#include "platform/core/world.h"

#include <algorithm>

#include "platform/core/behaviour.h"

namespace eng {

World::World() = default;

World::~World() {
  // Children first is not needed: objects own nothing of each other.
  on_free = nullptr;
  on_active_changed = nullptr;
  // Frees the objects while the indexes still exist; those members are declared after slots_ and
  // would otherwise be destroyed first.
  slots_.clear();
}

Object& World::create(std::string name, Object* parent) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& s = slots_[index];
  // Reuse changes the generation: after slot 3 is freed at generation 1, its next object is {3,
  // 2}, and get() rejects the old {3, 1}. Zero is skipped on wrap-around.
  ++s.gen;
  if (s.gen == 0) s.gen = 1;
  s.obj = std::make_unique<Object>(*this, ObjectId{index, s.gen}, std::move(name));
  Object& o = *s.obj;
  o.order_ = ++creation_;
  order_.push_back(&o);
  by_name_.emplace(o.name(), &o);
  if (parent) o.set_parent(parent, false);
  return o;
}

Object* World::get(ObjectId id) const {
  if (!id || id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  return s.gen == id.gen ? s.obj.get() : nullptr;
}

Object* World::find(std::string_view name) const {
  auto [lo, hi] = by_name_.equal_range(std::string(name));
  Object* best = nullptr;
  for (auto it = lo; it != hi; ++it) {
    Object* o = it->second;
    // The multimap does not order equal names by creation, so the lowest order_ is searched for.
    if (o->active() && (!best || o->order_ < best->order_)) best = o;
  }
  return best;
}

int World::count_active(std::string_view name) const {
  auto [lo, hi] = by_name_.equal_range(std::string(name));
  int n = 0;
  for (auto it = lo; it != hi; ++it)
    if (it->second->active()) ++n;
  return n;
}

void World::destroy(Object& o) {
  if (o.destroy_pending()) return;
  o.mark_destroy_pending();
  pending_ = true;
  for (Object* c : o.children()) destroy(*c);
}

void World::destroy_scene_objects() {
  // Walking order_ directly works because destroy() marks objects without removing them from the
  // list.
  for (Object* o : order_) {
    if (o->survives_) continue;
    // A child of a survivor survives with it.
    bool kept = false;
    for (Object* p = o->parent(); p; p = p->parent())
      if (p->survives_) kept = true;
    if (!kept) destroy(*o);
  }
}

size_t World::flush_destroyed() {
  if (!pending_) return 0;
  pending_ = false;
  std::vector<Object*> doomed;
  for (Object* o : order_)
    if (o->destroy_pending()) doomed.push_back(o);
  // The callbacks run while every doomed object is still allocated and indexed.
  for (Object* o : doomed)
    if (on_free) on_free(*o);
  // Unlink from surviving parents, then free.
  for (Object* o : doomed)
    if (o->parent() && !o->parent()->destroy_pending()) o->set_parent(nullptr, false);
  // This must come before the frees below, as the test reads each object.
  std::erase_if(order_, [](Object* o) { return o->destroy_pending(); });
  for (Object* o : doomed) {
    auto [lo, hi] = by_name_.equal_range(o->name());
    for (auto it = lo; it != hi; ++it)
      if (it->second == o) {
        // Several objects can share a name, so the entry is matched by pointer; the loop stops
        // because erasing invalidates the iterator.
        by_name_.erase(it);
        break;
      }
    for (auto& b : o->behaviours()) behaviours_.erase(b->serial());
  }
  for (Object* o : doomed) {
    const uint32_t index = o->id().index;
    slots_[index].obj.reset();
    free_.push_back(index);
  }
  return doomed.size();
}

Behaviour* World::behaviour(uint64_t serial) const {
  auto it = behaviours_.find(serial);
  return it == behaviours_.end() ? nullptr : it->second;
}

void World::index_behaviour(Behaviour& b) { behaviours_[b.serial()] = &b; }
void World::unindex_behaviour(uint64_t serial) { behaviours_.erase(serial); }

}  // namespace eng
