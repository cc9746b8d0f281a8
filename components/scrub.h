// Scrubbing: dirt that fades as a tool rubs it, and foam that builds up where it rubs.
//
// rub_fade(): one rub of a tool on a dirt sprite: its counter goes down by a step and the sprite
// shows the counter as the alpha of white (the trigger components fade this way, once per
// physics step that the tool stays on the dirt).
// scrub(): a sponge or a towel in a region turns dirt into foam: the dirt's counter goes down and
// the foam's goes up by the same step, and both sprites show their counters.
// lather(): foam that builds up to a cap and then stays as it is.
//
//   const mech::ScrubSpot patch{kPatch1, &alpha, "floordust", &alpha1, "bubble"};
//   if (mech::scrub(*this, pos, patch, 0.01f) && alpha1 > 1 && beta1 > 1) done();
//
// scrub() and lather() are called on drag frames: their step is scaled by the frame's length
// (drag_time.h), 1 at 60 frames a second. The counters are not clamped (a patch keeps fading below 0 while the sponge
// stays); drawing clamps the alpha.
#pragma once
#include "components/region.h"
#include "platform/core/engine.h"

namespace mech {

// counter -= step; the object's sprite becomes white with the counter as alpha.
void rub_fade(eng::Object& dirt, float& counter, float step);

struct ScrubSpot {
  Region region;            // where the tool must be (its position, strictly inside)
  float* dirt;              // what is left of the dirt, 1 = all of it
  const char* dirt_sprite;  // the dirt, over the clean picture
  float* foam;              // how much foam there is, 0 = none
  const char* foam_sprite;  // the foam, over the dirt
};

// When the region holds `at`: dirt -= step, foam += step, both sprites show their counters;
// true. Otherwise nothing changes; false.
bool scrub(const eng::Behaviour& by, eng::Vec3 at, const ScrubSpot& spot, float step);

// While the foam is at most `cap`: foam += step and the sprite shows it. From the first step
// above the cap on it stays.
void lather(const eng::Behaviour& by, float& foam, const char* sprite, float step, float cap = 1.0f);

}  // namespace mech
