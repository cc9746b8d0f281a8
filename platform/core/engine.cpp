/*
 * Ties the systems together and drives them one frame at a time. The constructor hands the world,
 * tweens, physics and pause callbacks that lead back into the engine, so an object being freed or
 * a trigger being entered ends up as calls on behaviours. Work put off to a later point holds ids
 * or serials instead of pointers and looks them up again before use, because callbacks may remove
 * almost anything. Removals and scene loads asked for during a frame wait for its end, after the
 * phases that walk the objects.
 */
#include "platform/core/engine.h"

#include "platform/core/asset_file.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/physics.h"
#include "platform/core/pointers.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scheduler.h"

namespace eng {

// The initialisers lean on the member order: cfg_ is declared first, so random_ can read the seed
// from it, and log_ comes before app_ and pause_. The parameter cfg has been moved from by then,
// so the body reads cfg_.
Engine::Engine(EngineConfig cfg) : cfg_(std::move(cfg)), random_(cfg_.seed), app_(log_), pause_(log_) {
  world_.engine_ = this;
  world_.on_free = [this](Object& o) { object_freed(o); };
  // Switching an object on or off reaches only behaviours that are themselves enabled; one that
  // was switched off on its own hears nothing.
  world_.on_active_changed = [this](Object& o, bool, bool now) {
    for (auto& b : o.behaviours()) {
      if (b->removed() || !b->enabled()) continue;
      if (now) behaviour_enabled(*b);
      else behaviour_disabled(*b);
    }
  };
  if (cfg_.data_dir.empty()) prefs_ = std::make_unique<Prefs>();
  else prefs_ = std::make_unique<Prefs>(std::filesystem::path(cfg_.data_dir) / "prefs.json", &log_);
  audio_ = std::make_unique<AudioSystem>(cfg_.root + "/assets/sounds", log_, [this] { return real_time_; });
  pause_.on_change = [this](bool paused) { audio_->set_paused(paused); };
  // The target travels as an id: if the object is gone when the tween completes, the lookup gives
  // null and the call is dropped.
  tweens_ = std::make_unique<Tweens>(world_, log_, [this](ObjectId target, const std::string& method) {
    if (Object* o = world_.get(target)) send(*o, method);
  });
  tweens_->set_taken([this](const Object& o) { return is_pressed(o); });
  chain_ = std::make_unique<ChainTweens>(world_);
  scheduler_ = std::make_unique<Scheduler>(world_, log_);
  pointers_ = std::make_unique<Pointers>();
  Physics::Hooks hooks;
  hooks.held = [this](const Object& o) { return is_pressed(o); };
  hooks.dispatch = [this](Object& self, Object& other, const Collider& col, bool two_d, Physics::Event e) {
    const Contact c{other, col};
    const auto& list = self.behaviours();
    // The count is taken once, so a behaviour attached by a callback misses this event. Indexing
    // also survives growth of the list, which iterators would not.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
      Behaviour& b = *list[i];
      if (!b.live()) continue;
      // An event can reach a behaviour before any start phase has, for example one attached during
      // this frame's update. It is started here first, and the mark keeps start_phase from
      // starting it again.
      if (!b.started()) {
        b.mark_started();
        b.start();
        if (!b.live()) continue;
      }
      switch (e) {
        case Physics::Event::Enter:
          two_d ? b.trigger_enter_2d(c) : b.trigger_enter(c);
          break;
        case Physics::Event::Stay:
          two_d ? b.trigger_stay_2d(c) : b.trigger_stay(c);
          break;
        case Physics::Event::Exit:
          two_d ? b.trigger_exit_2d(c) : b.trigger_exit(c);
          break;
      }
      // A callback may have removed the collider or the other side.
      if (!other.active() || other.destroy_pending()) break;
    }
  };
  physics_ = std::make_unique<Physics>(world_, std::move(hooks));
}

Engine::~Engine() {
  // Scene objects go first, while every system they call into still exists.
  scheduler_->clear();
  // This can't be left to member destruction: world_ is declared before the systems and so would
  // outlive them, while object_freed needs the tweens, the chain and the pointers.
  for (Object* o : world_.objects()) world_.destroy(*o);
  world_.flush_destroyed();
}

// Null detaches the back end: audio loses its output, and frames run without polling or
// presenting.
void Engine::set_backend(Backend* b) {
  backend_ = b;
  audio_->set_out(b ? b->audio_out() : nullptr);
}

Object& Engine::create(std::string name, Object* parent) { return world_.create(std::move(name), parent); }

// The mark goes on the topmost parent, whichever object is passed: for C under B under A, it is A
// that gets it.
void Engine::dont_destroy_on_load(Object& o) {
  Object* root = &o;
  while (root->parent()) root = root->parent();
  root->survives_ = true;
}

// The order matters: the behaviour is bound, owned by its object and indexed by serial before
// awake, so awake can already use the engine and be found. If it is no longer live after awake,
// on_enable is skipped, yet the pointer is still returned. start comes later, from start_phase or
// a trigger event.
Behaviour* Engine::attach(Object& o, std::string_view class_name) {
  const BehaviourClass* c = registry().find(class_name);
  if (!c) {
    log_.error("no behaviour class \"" + std::string(class_name) + "\" to attach to \"" + o.name() + "\"");
    return nullptr;
  }
  auto owned = c->make();
  Behaviour* b = owned.get();
  b->bind(this, &o, c, world_.next_serial());
  o.adopt_behaviour(std::move(owned));
  world_.index_behaviour(*b);
  b->awake();
  if (b->live()) b->on_enable();
  return b;
}

void Engine::behaviour_enabled(Behaviour& b) { b.on_enable(); }

void Engine::behaviour_disabled(Behaviour& b) {
  end_calls_of(b);
  b.on_disable();
}

void Engine::end_calls_of(const Behaviour& b) { scheduler_->cancel(b.serial()); }

// Only removed behaviours are passed over, so one that is switched off is still called. Behaviours
// attached by a called method fall outside the count taken at the start and do not get this
// message.
bool Engine::send(Object& o, std::string_view method, const int* arg) {
  bool found = false;
  const auto& list = o.behaviours();
  for (size_t i = 0, n = list.size(); i < n; ++i) {
    Behaviour& b = *list[i];
    if (b.removed() || !b.info().method(method)) continue;
    found = true;
    b.call(method, arg);
  }
  if (!found) log_.info("no receiver for message \"" + std::string(method) + "\" on \"" + o.name() + "\"");
  return found;
}

bool Engine::send(std::string_view target, std::string_view method, const int* arg) {
  Object* o = find(target);
  if (!o) {
    log_.info("no receiver for message \"" + std::string(method) + "\": no object \"" + std::string(target) + "\"");
    return false;
  }
  return send(*o, method, arg);
}

// The name is checked now, so a wrong one is reported where it was asked for and not when the call
// falls due. The due moment is in game time and never in the past: at time 12.5 a delay of 2 gives
// 14.5, and a delay of -1 gives 12.5.
void Engine::invoke(Behaviour& b, std::string_view method, float delay) {
  if (!b.info().method(method)) {
    log_.error("delayed call: " + b.class_name() + " has no method \"" + std::string(method) + "\"");
    return;
  }
  scheduler_->invoke(b.serial(), std::string(method), time_ + std::max(0.0f, delay));
}

void Engine::start_routine(Behaviour& b, Routine r) {
  if (!b.live()) return;
  scheduler_->start(b.serial(), std::move(r), frame_, time_, real_time_);
}

void Engine::watch_touches(Behaviour& b) {
  // Asking twice keeps one entry, so the behaviour is not listed twice for the same touch.
  if (std::find(touch_watchers_.begin(), touch_watchers_.end(), b.serial()) == touch_watchers_.end())
    touch_watchers_.push_back(b.serial());
}

int Engine::add_back_handler(int order, std::function<bool()> handler) {
  const int id = next_back_handler_++;
  // Inserting before the first entry of equal or lower order keeps the list sorted: a new 20 put
  // into 30, 20, 10 lands between the 30 and the older 20.
  auto at = std::find_if(back_handlers_.begin(), back_handlers_.end(),
                         [order](const BackHandler& h) { return h.order <= order; });
  back_handlers_.insert(at, {id, order, std::move(handler)});
  return id;
}

void Engine::remove_back_handler(int id) {
  std::erase_if(back_handlers_, [id](const BackHandler& h) { return h.id == id; });
}

// --- scenes ---

std::string Engine::scene_path(const std::string& name) const {
  for (const std::string& dir : cfg_.scene_dirs) {  // fixtures first
    std::filesystem::path p = std::filesystem::path(dir) / (name + ".json");
    if (std::filesystem::exists(p)) return p.string();
  }
  // The fallback path is returned without checking that it exists; load_scene_now reports a
  // missing scene when the read fails.
  return cfg_.root + "/scenes/" + name + ".json";
}

void Engine::load_scene(std::string name) { pending_scene_ = std::move(name); }

bool Engine::load_scene_now(const std::string& name, std::string& error) {
  const std::string path = scene_path(name);
  std::string text;
  if (!read_asset(path, text)) {
    error = path + ": no scene \"" + name + "\"";
    return false;
  }
  SceneCheck check{cfg_.root + "/assets"};
  // Parsing is the last step that can fail. Unloading starts only after it, so a bad scene leaves
  // the current one untouched.
  auto desc = parse_scene(text, path, check, error);
  if (!desc) return false;
  for (const std::string& w : desc->warnings) log_.info("warning: " + w);

  // Unload: every object that does not survive, with its calls, routines, tweens and sounds.
  world_.destroy_scene_objects();
  world_.flush_destroyed();
  // Every hold ends with the old scene, even one on an object that survives the load.
  pointers_->fingers.clear();
  scene_ = name;
  if (desc->camera) {
    // The screen size belongs to the running display, not to the scene, so it is carried over when
    // the scene brings its own camera.
    const int w = camera_.screen_w(), h = camera_.screen_h();
    camera_ = *desc->camera;
    camera_.set_screen(w, h);
  }
  // The highest order among the survivors marks the line between old and new: if it is 8, only
  // objects above 8 are played below, and a surviving object's music does not start over.
  const uint64_t before = world_.objects().empty() ? 0 : world_.objects().back()->order();
  instantiate_scene(*this, *desc);
  // A survivor's later copy destroys itself in awake; it goes before any start or sound.
  world_.flush_destroyed();
  for (Object* o : world_.objects()) {
    if (o->order() <= before || !o->active()) continue;
    if (o->audio && o->audio->play_on_awake) o->audio->play();
    if (o->emitter && o->emitter->play_on_awake) o->emitter->play();
  }
  return true;
}

void Engine::apply_scene_load(const std::string& name) {
  std::string error;
  if (!load_scene_now(name, error)) log_.error("scene load failed: " + error);
}

// --- the frame ---

void Engine::frame(double real_dt) {
  // Counted before the pause check, so paused frames count too, although the clocks stand still in
  // them.
  ++frame_;
  // 1. Input: pointer down/up, button taps and press bindings. The poll comes first: it may
  // pause the game (the window was minimised) or let it go on.
  if (backend_) backend_->poll(*this);
  if (pause_.paused()) {
    paused_frame();
    return;
  }
  real_dt_ = static_cast<float>(real_dt);
  real_time_ += real_dt;
  // Only game time is scaled: at a scale of 0.5, a real step of 0.02 s adds 0.01 s to time_. At
  // scale 0 game time stops while real time runs on.
  dt_ = real_dt_ * time_scale_;
  time_ += dt_;
  input_phase();
  // 2. Start of behaviours that have not started.
  start_phase();
  // 3. Update.
  update_phase();
  // 4. Drag callbacks, every frame while held (from the frame after the down).
  drag_phase();
  // 5. Physics: fixed steps in game time.
  physics_->advance(dt_);
  // 6. Tweens and their completion calls.
  tweens_->update(dt_);
  chain_->update(dt_, real_dt_);
  // 7. Delayed calls and routines.
  scheduler_->run(time_, real_time_, frame_);
  if (on_late_frame) on_late_frame();
  // 8. End of frame: removals, then a requested scene load.
  end_of_frame();
  // 9. Present.
  present_phase();
}

// Paused: the game hears nothing and no time passes. A release is kept for the first frame
// after the pause, so a finger lifted meanwhile lets go of what it held.
void Engine::paused_frame() {
  dt_ = real_dt_ = 0;
  // begin_frame empties the queue, so downs and moves made during the pause are dropped here and
  // don't pile up for the first frame after it.
  for (const PointerEvent& e : input_.begin_frame())
    if (e.type == PointerEvent::Up) held_ups_.push_back(e);
  if (backend_) backend_->present(*this);
}

// Lists walked in a phase stop at what existed when the phase began: what a callback adds runs
// next frame.
void Engine::start_phase() {
  // Serials are collected first, because a start may remove behaviours or create objects. Each is
  // looked up and tested again just before its turn.
  std::vector<uint64_t> pending;
  for (Object* o : world_.objects()) {
    if (!o->active() || o->destroy_pending()) continue;
    for (auto& b : o->behaviours())
      if (!b->started() && b->live()) pending.push_back(b->serial());
  }
  for (uint64_t s : pending) {
    Behaviour* b = world_.behaviour(s);
    if (!b || b->started() || !b->live()) continue;
    b->mark_started();
    b->start();
  }
}

void Engine::update_phase() {
  std::vector<uint64_t> live;
  for (Object* o : world_.objects()) {
    if (!o->active() || o->destroy_pending()) continue;
    for (auto& b : o->behaviours())
      if (b->started() && b->live()) live.push_back(b->serial());
  }
  // An earlier update in this pass may have removed or disabled a later behaviour, hence the
  // second test. One attached during the pass waits for its start in the next frame.
  for (uint64_t s : live) {
    Behaviour* b = world_.behaviour(s);
    if (b && b->live()) b->update();
  }
}

void Engine::end_of_frame() {
  // Removed behaviours hear on_disable (if they were enabled) and go; so do removed colliders.
  for (Object* o : std::vector<Object*>(world_.objects())) {
    auto& list = o->behaviours_mut();
    // The size is read on each turn, so behaviours that an on_disable appends to this list are
    // still walked. Erasing waits until after the loop, which keeps the indices steady.
    for (size_t i = 0; i < list.size(); ++i) {
      Behaviour* b = list[i].get();
      if (!b->removed()) continue;
      if (b->notify_on_flush()) b->on_disable();
      // Taken out of the index before it is erased, so that a serial still held elsewhere finds
      // nothing instead of a dead behaviour.
      world_.unindex_behaviour(b->serial());
    }
    std::erase_if(list, [](const std::unique_ptr<Behaviour>& b) { return b->removed(); });
    o->flush_removed_parts();
  }
  world_.flush_destroyed();
  if (pending_scene_) {
    // The request is taken out and cleared before loading. If an awake in the new scene asks for
    // another scene, that request stays pending until the end of the next frame.
    const std::string name = std::move(*pending_scene_);
    pending_scene_.reset();
    apply_scene_load(name);
  }
}

void Engine::present_phase() {
  for (Object* o : world_.objects()) {
    if (!o->active()) continue;
    if (o->animator && o->sprite && o->animator->playing && !o->animator->frames.empty()) {
      SpriteAnimator& a = *o->animator;
      a.time += dt_;
      const int n = static_cast<int>(a.frames.size());
      // The frame follows from the total time played: with 4 frames at 10 fps, 0.57 s gives 5,
      // which a loop wraps to 1 and a single run holds at 3, the last.
      int f = static_cast<int>(a.time * a.fps);
      f = a.loop ? f % n : std::min(f, n - 1);
      // The image is compared as well as the number, so the sprite is corrected when something
      // else has changed its image.
      if (f != a.frame || o->sprite->image != a.frames[static_cast<size_t>(f)]) {
        a.frame = f;
        o->sprite->image = a.frames[static_cast<size_t>(f)];
      }
    }
    if (o->emitter) o->emitter->simulate(dt_, o->position(), random_);
  }
  if (backend_) backend_->present(*this);
}

void Engine::object_freed(Object& o) {
  for (auto& b : o.behaviours()) {
    if (b->removed()) continue;
    end_calls_of(*b);
    // On an inactive object the behaviours already heard on_disable when it was switched off, so
    // they are not told twice.
    if (b->enabled() && o.active()) b->on_disable();
  }
  tweens_->stop(o.id());
  chain_->cancel(o.id());
  if (o.audio) o.audio->stop();
  for (Finger& f : pointers_->fingers) {
    // The finger stays in the list but lets go of what it had captured on this object.
    if (f.target == o.id()) f.captured.clear();
  }
}

}  // namespace eng
