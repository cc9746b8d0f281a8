// Pointer routing: which object each finger went down on, and who hears its press, drag and
// release. The engine's input and drag phases (Engine::input_phase, Engine::drag_phase) live in
// pointers.cpp beside what they share; nothing outside the engine includes this header.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {

class World;

struct Finger {
  int id = 0;
  bool held = false;
  Vec2 pos{};
  ObjectId target{};
  ObjectId button{};
  std::vector<uint64_t> captured;  // behaviours that hear the rest of this hold
  uint64_t down_frame = 0;
  uint64_t serials_seen = 0;  // behaviours of the target up to this serial were there before
};

class Pointers {
 public:
  std::vector<Finger> fingers;
  Finger* get(int id) {
    for (auto& f : fingers)
      if (f.id == id) return &f;
    return nullptr;
  }
  void drop(int id) {
    std::erase_if(fingers, [id](const Finger& f) { return f.id == id; });
  }
};

// What a finger at world point `p` hits: among the colliders under the point, the topmost by
// sorting order; among equals the one whose centre is nearest; then the one created last (drawn
// on top).
Object* hit_test(const World& world, Vec2 p);
// A box or a 2D collider: a held object without one hears no more of its finger.
bool has_collider(const Object& o);

}  // namespace eng
