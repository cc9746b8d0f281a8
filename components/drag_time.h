// Cleaning by elapsed time. The rooms' tools clean, rinse and lather a fixed step on every drag
// frame; drag_steps() says how many such frames the last frame was worth in game time, so the
// same rub takes the same time at any frame rate: 1 at 60 frames a second (exactly, so the
// counts are what they have always been there), 2 at 30, 0.5 at 120, 0 while the game stands
// still. A frame longer than 0.1 s (a hitch) counts as 0.1 s, so a stall cleans no more than
// six frames' worth.
#pragma once
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace mech {

inline float drag_steps(const eng::Engine& e) {
  constexpr float kFrame = 1.0f / 60;
  const float dt = std::min(e.delta_time(), 0.1f);
  if (std::abs(dt - kFrame) < 1e-7f) return 1.0f;
  return dt / kFrame;
}

}  // namespace mech
