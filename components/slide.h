// A level step's move: the named object slides to a world point in 1 s with the levels' bounce
// (easeInBounce, no loop), and, when a step is named, that step is called on the level script's
// own object as the object arrives. Every level's script moves its close-ups, tools, items and
// the hint arrow this way; the object is found by name when the step runs (a missing one is
// logged once and skipped, see scene_ops.h).
//
//   mech::slide(*this, "arrow", {-2.72f, 1.34f});                       // then nothing
//   mech::slide(*this, "bottle_wine", {2.49f, 0.58f}, "bottle1_btn");   // then bottle1_btn()
//   mech::slide(*this, "mplate", {-10.66f, 1.11527f}, nullptr, 2);      // after a 2 s wait
#pragma once
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace mech {

// Moves the object named `name` to world (to.x, to.y), z kept; `then` (may be null) is called
// by name on `level`'s object when the move completes; `delay` seconds pass before it starts.
void slide(eng::Behaviour& level, std::string_view name, eng::Vec2 to, const char* then = nullptr, float delay = 0);
// The same move for a tool that flies in to be taken: it stops where the child takes it and
// `then` runs at once (a tool grabbed on its way is not pulled out of the finger).
void bring_in(eng::Behaviour& level, std::string_view name, eng::Vec2 to, const char* then = nullptr, float delay = 0);

}  // namespace mech
