// Putting things where they belong.
//
// place(): an item reaches its target and is set in its place by tweens: turned to its angle,
// scaled, moved (in that order, each request with the same time and ease, no delay, no loop).
// snap_home(): a released item goes straight back to its home, a local position (relative to
// its parent) at depth 0: the one the scene gives it (Object::home, its scene position unless
// the scene names another), or one the step chooses.
//
//   mech::place(engine(), item, {.at = {0.61f, 1.06f}, .turn_z = -90.f, .scale = {{0.5f, 0.5f}}});
//   mech::snap_home(item);
#pragma once
#include <optional>
#include <string>

#include "platform/core/engine.h"

namespace mech {

struct Placement {
  eng::Vec2 at;                    // world x, y of the place; z keeps its value
  std::optional<float> turn_z;     // world angle about z; none leaves the angle alone
  std::optional<eng::Vec2> scale;  // x, y scale; none leaves the scale alone
  float time = 1;
  float delay = 0;  // seconds before the requests start (each of them)
  const char* ease = "easeInBounce";
  // Called by name on `then_target` when the move completes; empty calls nothing.
  std::string then;
  eng::Object* then_target = nullptr;
  // A tool coming in: the move ends as soon as a finger takes it (Tweens::bring_in).
  bool until_taken = false;
};

void place(eng::Engine& e, eng::Object& item, const Placement& p);

void snap_home(eng::Object& item);
void snap_home(eng::Object& item, eng::Vec2 home);

}  // namespace mech
