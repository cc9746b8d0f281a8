// Dirt that fades by a counter. A tool held over a patch of dirt lowers that patch's counter by
// a fixed step on every frame of the drag, and the dirt sprite shows the counter as the alpha
// of white; the patch is gone when its counter is below 0. The counters live in the drag tool
// (a new tool starts again from 1) and may go below 0; drawing clamps the alpha.
//
//   const mech::DirtSpot spots[] = {{kRegion1, &alpha, "carpet_dust1"}, ...};
//   if (mech::fade_spots(*this, pos, spots, 0.015f) && mech::all_gone(spots)) done();
//
// The step is per drag frame at 60 frames a second; at other rates it is scaled by the frame's
// length (drag_time.h), so the dirt takes the same time to go.
#pragma once
#include <span>

#include "components/region.h"
#include "platform/core/engine.h"

namespace mech {

struct DirtSpot {
  Region region;       // where the tool must be (its position, strictly inside)
  float* counter;      // what is left of this patch, 1 = all of it
  const char* sprite;  // the dirt sprite, over the clean picture
};

// For every spot whose region holds `at`, in order: counter -= step x drag_steps(e) and the sprite's colour
// becomes white with the counter as alpha. True when at least one spot was under the tool.
bool fade_spots(const eng::Behaviour& by, eng::Vec3 at, std::span<const DirtSpot> spots, float step);

// True when every counter is below 0.
bool all_gone(std::span<const DirtSpot> spots);

}  // namespace mech
