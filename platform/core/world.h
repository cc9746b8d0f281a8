// The world: every scene object that exists, by handle and in creation order.
//
// Objects are destroyed only by flush_destroyed() at the end of a frame; until then an object
// whose removal is pending is still found by name. find() looks at active objects only, of the
// loaded scene and of the survivors alike, by exact, case-sensitive name.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"

namespace eng {

class Engine;

class World {
 public:
  World();
  ~World();

  Object& create(std::string name, Object* parent = nullptr);
  Object* get(ObjectId id) const;
  Object* find(std::string_view name) const;  // first active match in creation order
  int count_active(std::string_view name) const;
  // Marks the object and everything below it for removal at the end of the frame.
  void destroy(Object& o);
  // Objects in creation order (a snapshot is taken by callers that may create or destroy).
  const std::vector<Object*>& objects() const { return order_; }

  // Called when an object's effective activity changes (the engine calls on_enable/on_disable).
  std::function<void(Object&, bool was, bool now)> on_active_changed;
  // Called when an object is about to be freed (the engine stops its tweens, sounds, ...).
  std::function<void(Object&)> on_free;
  // Frees every object marked for removal; returns how many.
  size_t flush_destroyed();
  // Marks every non-surviving object for removal (scene unload).
  void destroy_scene_objects();

  // Behaviour lookup by serial, for delayed calls, routines and pointer captures.
  Behaviour* behaviour(uint64_t serial) const;
  void index_behaviour(Behaviour& b);
  void unindex_behaviour(uint64_t serial);
  uint64_t next_serial() { return ++serial_; }
  uint64_t last_serial() const { return serial_; }  // serials only grow: later = attached later

  // Shared materials: their texture offset, by name.
  std::unordered_map<std::string, Vec2> material_offsets;

 private:
  // The owner sets itself; an object asks it to attach behaviours and end their calls.
  friend class Engine;
  friend class Object;
  Engine* engine_ = nullptr;

  struct Slot {
    std::unique_ptr<Object> obj;
    uint32_t gen = 0;
  };

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  std::vector<Object*> order_;
  std::unordered_multimap<std::string, Object*> by_name_;
  std::unordered_map<uint64_t, Behaviour*> behaviours_;
  uint64_t serial_ = 0;
  uint64_t creation_ = 0;
  bool pending_ = false;
};

}  // namespace eng
