#include "platform/core/pointers.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/physics.h"

namespace eng {

static int sorting_order(const Object& o) {
  if (o.sprite) return o.sprite->order;
  if (o.tiled) return o.tiled->order;
  if (o.text) return o.text->order;
  return 0;
}

Object* hit_test(const World& world, Vec2 p) {
  Object* best = nullptr;
  int best_order = 0;
  float best_d = 0;
  for (Object* o : world.objects()) {
    if (!o->active() || o->destroy_pending()) continue;
    for (const Collider* c : {o->box(), o->box2d()}) {
      if (!c || !c->enabled) continue;
      const Rect r = collider_rect(*o, *c);
      if (!r.contains(p)) continue;
      const Vec2 m = r.center();
      const float d = (m.x - p.x) * (m.x - p.x) + (m.y - p.y) * (m.y - p.y);
      const int ord = sorting_order(*o);
      if (!best || ord > best_order || (ord == best_order && d <= best_d)) {
        best = o;
        best_order = ord;
        best_d = d;
      }
    }
  }
  return best;
}

Object* Engine::object_at(Vec2 world) const { return hit_test(world_, world); }

bool has_collider(const Object& o) { return o.box() || o.box2d(); }

bool Engine::is_pressed(const Object& o) const {
  for (const Finger& f : pointers_->fingers)
    if (f.held && f.target == o.id()) return true;
  return false;
}

void Engine::input_phase() {
  std::vector<PointerEvent> events = input_.begin_frame();
  if (!held_ups_.empty()) {
    events.insert(events.begin(), held_ups_.begin(), held_ups_.end());
    held_ups_.clear();
  }
  if (input_.back_down()) {
    // A copy: a handler may add or remove handlers while it runs.
    const std::vector<BackHandler> handlers = back_handlers_;
    for (const BackHandler& h : handlers) {
      if (h.fn && h.fn()) {
        input_.take_back();
        break;
      }
    }
  }
  for (const PointerEvent& e : events) {
    Finger* f = pointers_->get(e.finger);
    const Vec2 p{e.x, e.y};
    if (e.type == PointerEvent::Down) {
      if (f && f->held) continue;
      // With multi-touch off only the first finger counts.
      if (!input_.multitouch() && !pointers_->fingers.empty()) continue;
      if (input_overlay && input_overlay(e)) continue;
      std::erase_if(touch_watchers_, [this](uint64_t s) { return !world_.behaviour(s); });
      for (uint64_t s : std::vector<uint64_t>(touch_watchers_))
        if (Behaviour* b = world_.behaviour(s); b && b->live()) b->touch_began();
      pointers_->fingers.push_back({e.finger, true, p, {}, {}, {}, frame_, world_.last_serial()});
      f = &pointers_->fingers.back();
      input_.set_pointer(p, true);
      // The letterbox bars show no game: a finger there touches nothing, not even what waits
      // just off screen beyond them.
      const Viewport v = camera_.viewport();
      if (e.x < v.x || e.x > v.x + v.w || e.y < v.y || e.y > v.y + v.h) continue;
      const Vec3 w = camera_.screen_to_world({e.x, e.y, 0});
      Object* hit = hit_test(world_, {w.x, w.y});
      if (!hit) continue;
      f->target = hit->id();
      if (hit->button) f->button = hit->id();
      std::vector<Behaviour*> now;
      for (auto& b : hit->behaviours())
        if (b->live()) now.push_back(b.get());
      for (Behaviour* b : now) f->captured.push_back(b->serial());
      for (uint64_t s : std::vector<uint64_t>(f->captured)) press_behaviour(s);
      if (hit->press && !hit->destroy_pending()) {
        const PressBinding pb = *hit->press;
        send(pb.target, pb.message, pb.arg ? &*pb.arg : nullptr);
      }
    } else if (e.type == PointerEvent::Move) {
      if (!f) continue;
      f->pos = p;
      input_.set_pointer(p, true);
    } else {  // Up
      if (!f) continue;
      f->pos = p;
      input_.set_pointer(p, false);
      // What joined the hold since its last drag frame hears the release too.
      Object* held = world_.get(f->target);
      if (held && !held->destroy_pending() && held->active() && has_collider(*held)) join_hold(*f, *held);
      f = pointers_->get(e.finger);
      const Finger done = *f;
      pointers_->drop(e.finger);
      Object* o = world_.get(done.target);
      if (o && !o->destroy_pending() && has_collider(*o)) {
        for (uint64_t s : done.captured) {
          Behaviour* b = world_.behaviour(s);
          if (b && b->live()) b->pointer_up();
        }
      }
      // A tap: down and up on the same enabled button with a collider.
      Object* btn = world_.get(done.button);
      if (btn && !btn->destroy_pending() && btn->active() && btn->button && btn->button->enabled &&
          has_collider(*btn)) {
        const Vec3 w = camera_.screen_to_world({e.x, e.y, 0});
        if (hit_test(world_, {w.x, w.y}) == btn && !(input_overlay && input_overlay(e))) {
          const SpriteButton sb = *btn->button;
          send(sb.target, sb.message, sb.arg ? &*sb.arg : nullptr);
        }
      }
    }
  }
  // Between events, the game reads the first held finger (or where the pointer was last).
  if (!pointers_->fingers.empty()) input_.set_pointer(pointers_->fingers.front().pos, true);
}

// A behaviour attached to an object while a finger holds it (a tool grabbed as it flies in gets
// its drag tool on arrival) joins that hold: it hears the press now, as the finger stands, then
// every drag frame and the release, as if it had been there at the down.
void Engine::join_hold(Finger& f, Object& o) {
  std::vector<uint64_t> joining;
  for (auto& b : o.behaviours()) {
    if (b->serial() <= f.serials_seen || !b->live()) continue;
    joining.push_back(b->serial());
  }
  for (uint64_t s : joining) {
    f.serials_seen = std::max(f.serials_seen, s);
    f.captured.push_back(s);
    press_behaviour(s);
  }
}

// A behaviour that a press reaches before its first frame starts first, so it never hears a
// pointer before its start.
void Engine::press_behaviour(uint64_t serial) {
  Behaviour* b = world_.behaviour(serial);
  if (!b || !b->live()) return;
  if (!b->started()) {
    b->mark_started();
    b->start();
    if (!b->live()) return;
  }
  b->pointer_down();
}

// Every held finger's behaviours hear a drag each frame from the one after the down, moved or
// not; once the held object is gone, inactive or without a collider, they stop hearing it.
void Engine::drag_phase() {
  for (Finger& f : pointers_->fingers) {
    if (!f.held || f.down_frame >= frame_) continue;
    Object* o = world_.get(f.target);
    if (!o || o->destroy_pending() || !o->active() || !has_collider(*o)) {
      f.captured.clear();
      continue;
    }
    input_.set_pointer(f.pos, true);
    join_hold(f, *o);
    for (uint64_t s : std::vector<uint64_t>(f.captured)) {
      Behaviour* b = world_.behaviour(s);
      if (b && b->live()) b->pointer_drag();
    }
  }
}

}  // namespace eng
