/*
 * Composes an object's world transform by walking its parents on every call, with nothing cached,
 * and turns world values given to the setters back into local ones. Activity is also worked out up
 * the chain, while a change of it is passed down to the children. Removed colliders and behaviours
 * are first only marked, and lookups skip them; flush_removed_parts later frees the colliders.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"

namespace eng {

Object::Object(World& world, ObjectId id, std::string name) : world_(world), id_(id), name_(std::move(name)) {}

Object::~Object() = default;

bool Object::active() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void Object::set_active(bool on) {
  if (on == active_) return;
  const bool was = active();
  active_ = on;
  // Under an inactive parent only the flag changes: was and now are both false, so nothing is
  // reported.
  const bool now = active();
  if (was != now) propagate_active(was, now);
}

// Behaviours below see on_disable / on_enable when their effective activity changes.
void Object::propagate_active(bool was, bool now) {
  if (world_.on_active_changed) world_.on_active_changed(*this, was, now);
  // A child whose own flag is off was inactive before and stays so, and its whole subtree with it.
  for (Object* c : children_)
    if (c->active_) c->propagate_active(was, now);
}

void Object::set_parent(Object* parent, bool keep_world) {
  if (parent == parent_) return;
  // Read before relinking, since both are worked out through the old parent. The scale is not
  // kept: local_scale_ stays, so the world scale follows the new parent.
  const Vec3 wp = position();
  const Vec3 we = euler();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keep_world) {
    set_position(wp);
    set_euler(we);
  }
}

void Object::set_local_position(Vec3 p) { local_pos_ = p; }

void Object::set_local_euler(Vec3 e) { local_euler_ = e; }

void Object::set_local_scale(Vec3 s) { local_scale_ = s; }

static bool parents_unturned(const Object* o) {
  for (const Object* p = o->parent(); p; p = p->parent())
    if (p->local_euler() != Vec3{}) return false;
  return true;
}

Mat3 Object::world_rotation() const {
  Mat3 r = Mat3::from_euler(local_euler_);
  for (const Object* p = parent_; p; p = p->parent_)
    if (p->local_euler_ != Vec3{}) r = Mat3::from_euler(p->local_euler_) * r;
  return r;
}

Vec3 Object::world_scale() const {
  Vec3 s = local_scale_;
  for (const Object* p = parent_; p; p = p->parent_)
    s = {s.x * p->local_scale_.x, s.y * p->local_scale_.y, s.z * p->local_scale_.z};
  return s;
}

Vec3 Object::position() const {
  if (!parent_) return local_pos_;
  const Vec3 ps = parent_->world_scale();
  const Vec3 scaled{local_pos_.x * ps.x, local_pos_.y * ps.y, local_pos_.z * ps.z};
  const Vec3 turned = parents_unturned(this) ? scaled : parent_->world_rotation() * scaled;
  return parent_->position() + turned;
}

// Undoes position() in reverse order: subtract the parent's position, unturn, then unscale. Under
// an unturned parent at x 10 with scale 2, a world x of 14 is stored as 2.
void Object::set_position(Vec3 p) {
  if (!parent_) return set_local_position(p);
  Vec3 d = p - parent_->position();
  // The transpose of a rotation matrix is its inverse.
  if (!parents_unturned(this)) d = parent_->world_rotation().transposed() * d;
  const Vec3 ps = parent_->world_scale();
  // A parent scale of 0 would give infinity or NaN, so that axis is stored as 0.
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  set_local_position({div(d.x, ps.x), div(d.y, ps.y), div(d.z, ps.z)});
}

Vec3 Object::euler() const {
  if (parents_unturned(this)) return local_euler_;
  return world_rotation().to_euler();
}

// Under a turned parent the stored angles come out of to_euler and are wrapped, so they may differ
// from e even when they mean the same turn.
void Object::set_euler(Vec3 e) {
  if (parents_unturned(this)) return set_local_euler(e);
  const Mat3 local = parent_->world_rotation().transposed() * Mat3::from_euler(e);
  set_local_euler(local.to_euler());
}

Collider& Object::install(std::unique_ptr<Collider>& slot, std::unique_ptr<Collider>& old, std::optional<Collider> c) {
  if (slot) {
    slot->removed = true;
    old = std::move(slot);
  }
  Collider col = c ? *c : Collider{};
  if (!c && sprite) {
    col.size = sprite->size;
    // Moves the box from the pivot to the sprite's middle: width 2 with pivot x 0 gives centre 1,
    // so the box spans 0 to 2.
    col.center = {(0.5f - sprite->pivot.x) * sprite->size.x, (0.5f - sprite->pivot.y) * sprite->size.y};
  }
  col.removed = false;
  // With a new serial, physics sees a different collider: pairs of the old one end without an
  // Exit, and an overlap raises Enter again.
  col.serial = world_.next_serial();
  slot = std::make_unique<Collider>(col);
  return *slot;
}

Collider& Object::add_box(std::optional<Collider> c) { return install(box_, old_box_, std::move(c)); }
Collider& Object::add_box2d(std::optional<Collider> c) { return install(box2d_, old_box2d_, std::move(c)); }

void Object::remove_box() {
  if (box_) box_->removed = true;
}
void Object::remove_box2d() {
  if (box2d_) box2d_->removed = true;
}

void Object::flush_removed_parts() {
  old_box_.reset();
  old_box2d_.reset();
  if (box_ && box_->removed) box_.reset();
  if (box2d_ && box2d_->removed) box2d_.reset();
}

Behaviour* Object::add_behaviour(std::string_view class_name) {
  if (!world_.engine_) return nullptr;
  return world_.engine_->attach(*this, class_name);
}

void Object::adopt_behaviour(std::unique_ptr<Behaviour> b) { behaviours_.push_back(std::move(b)); }

Behaviour* Object::get_behaviour(std::string_view class_name) const {
  for (auto& b : behaviours_)
    if (!b->removed() && b->class_name() == class_name) return b.get();
  return nullptr;
}

void Object::remove_behaviour(std::string_view class_name) {
  for (auto& b : behaviours_) {
    if (b->removed() || b->class_name() != class_name) continue;
    // Marked but left in the list, so the loop's iterators stay valid.
    b->mark_removed();
    if (world_.engine_) world_.engine_->end_calls_of(*b);
  }
}

}  // namespace eng
