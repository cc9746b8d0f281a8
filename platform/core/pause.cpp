/*
 * Keeps the pause reasons as bits, so clearing one cannot resume the game while another still
 * holds it.
 */
#include "platform/core/pause.h"

#include "platform/core/log.h"

namespace eng {

void Pause::set(PauseReason reason, bool on) {
  const bool was = paused();
  const auto bit = static_cast<uint8_t>(reason);
  reasons_ = static_cast<uint8_t>(on ? reasons_ | bit : reasons_ & ~bit);
  if (paused() == was) return;
  log_.info(paused() ? "game paused" : "game resumed");
  if (on_change) on_change(paused());
}

}  // namespace eng
