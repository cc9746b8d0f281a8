// Behaviours: the game's script components, attached to scene objects.
//
// Lifecycle, in the order the engine calls it:
//   awake        once, when the copy is created (attached, or its scene loaded)
//   on_enable    when it becomes enabled with its object active (also right after awake)
//   start        once, before its first update or pointer callback
//   update       every frame while enabled and its object is active
//   pointer_down / pointer_drag / pointer_up, trigger_* as the input and physics phases find them
//   on_disable   when disabled, its object deactivated, removed, or its scene unloaded; always
//                before destruction if it was enabled
// Removal takes effect at the end of the frame; from the request on, no callback of any kind
// reaches the copy but on_disable at the end of the frame (if it was enabled and started),
// and its delayed calls and routines end. Its tweens belong to the object and go on.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {

class Object;
class Engine;
struct Collider;
struct BehaviourClass;
struct SceneDesc;

// What a trigger callback learns about the other side.
struct Contact {
  Object& other;
  const Collider& collider;
  const std::string& tag() const;
};

class Behaviour {
 public:
  virtual ~Behaviour() = default;

  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void on_disable() {}
  virtual void pointer_down() {}
  virtual void pointer_drag() {}
  virtual void pointer_up() {}
  virtual void trigger_enter(const Contact&) {}
  virtual void trigger_stay(const Contact&) {}
  virtual void trigger_exit(const Contact&) {}
  virtual void trigger_enter_2d(const Contact&) {}
  virtual void trigger_stay_2d(const Contact&) {}
  virtual void trigger_exit_2d(const Contact&) {}
  // A finger went down anywhere, before what it touches hears it (see Engine::watch_touches).
  virtual void touch_began() {}
  // Another behaviour of this object is about to run `method`, called by name (a step).
  virtual void sibling_called(std::string_view) {}

  Object& object() const { return *object_; }
  Engine& engine() const { return *engine_; }
  const BehaviourClass& info() const { return *class_; }
  const std::string& class_name() const;
  uint64_t serial() const { return serial_; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  bool started() const { return started_; }
  bool removed() const { return removed_; }
  // Enabled, not removed, started or not, on an active object.
  bool live() const;

  // --- conveniences for game code ---
  Object* find(std::string_view name) const;
  // Calls the named method of this copy after `delay` seconds of game time.
  void invoke(std::string_view method, float delay);
  void start_routine(Routine r);
  // Calls a method by name on this copy; false when the class has no such method.
  bool call(std::string_view method, const int* arg = nullptr);

 private:
  // Engine side: the engine and the scene loader make and start copies, an object removes them.
  friend class Engine;
  friend class Object;
  friend void instantiate_scene(Engine& engine, const SceneDesc& scene);

  void bind(Engine* e, Object* o, const BehaviourClass* c, uint64_t serial) {
    engine_ = e;
    object_ = o;
    class_ = c;
    serial_ = serial;
  }
  void mark_started() { started_ = true; }
  void mark_removed() {
    if (!removed_) notify_on_flush_ = enabled_ && started_ && object_->active();
    removed_ = true;
  }
  bool notify_on_flush() const { return notify_on_flush_; }
  void set_enabled_raw(bool on) { enabled_ = on; }

  Engine* engine_ = nullptr;
  Object* object_ = nullptr;
  const BehaviourClass* class_ = nullptr;
  uint64_t serial_ = 0;
  bool enabled_ = true;
  bool started_ = false;
  bool removed_ = false;
  bool notify_on_flush_ = false;
};

}  // namespace eng
