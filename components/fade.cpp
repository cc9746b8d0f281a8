/*
 * Lowers the counter of each spot under the tool and redraws it, then lets the caller test whether
 * the whole set is below 0.
 */
#include "components/fade.h"

#include "components/drag_time.h"

#include "components/scene_ops.h"

namespace mech {

bool fade_spots(const eng::Behaviour& by, eng::Vec3 at, std::span<const DirtSpot> spots, float step) {
  bool hit = false;
  // Scaled once before the loop, so overlapping spots lose the same amount: 0.015 becomes 0.03 for
  // a 1/30 s frame.
  step *= drag_steps(by.engine());
  for (const DirtSpot& s : spots) {
    if (!s.region.contains(at)) continue;
    hit = true;
    *s.counter -= step;
    set_white(by, s.sprite, *s.counter);
  }
  return hit;
}

bool all_gone(std::span<const DirtSpot> spots) {
  for (const DirtSpot& s : spots)
    if (!(*s.counter < 0)) return false;
  return true;
}

}  // namespace mech
