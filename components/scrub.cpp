/*
 * Moves counters by a step and shows them as sprite alpha; scrub() and lather() scale the step by
 * frame length, while rub_fade() takes it as given.
 */
#include "components/scrub.h"

#include "components/drag_time.h"

#include "components/scene_ops.h"

namespace mech {

void rub_fade(eng::Object& dirt, float& counter, float step) {
  counter -= step;
  set_white(dirt, counter);
}

bool scrub(const eng::Behaviour& by, eng::Vec3 at, const ScrubSpot& spot, float step) {
  if (!spot.region.contains(at)) return false;
  step *= drag_steps(by.engine());
  *spot.dirt -= step;
  *spot.foam += step;
  set_white(by, spot.dirt_sprite, *spot.dirt);
  set_white(by, spot.foam_sprite, *spot.foam);
  return true;
}

void lather(const eng::Behaviour& by, float& foam, const char* sprite, float step, float cap) {
  // Tested before adding, so foam can end just over the cap: at 1.0 a scaled step of 0.01 still
  // gives 1.01, and the next call returns here.
  if (foam > cap) return;
  foam += step * drag_steps(by.engine());
  set_white(by, sprite, foam);
}

}  // namespace mech
