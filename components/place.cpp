/*
 * Sends up to three separate tweens for one item: turn, scale and move. They share time, delay and
 * ease, and only the move carries the completion call, so `then` is tied to the arrival.
 */
#include "components/place.h"

namespace mech {

void place(eng::Engine& e, eng::Object& item, const Placement& p) {
  // A delay is only written when there is one, so a request without it reads as it always has.
  const auto with_delay = [&p](eng::TweenArgs args) {
    if (p.delay > 0) args.push_back({"delay", p.delay});
    return args;
  };
  // Tests for a value, not for nonzero: a turn_z of 0 still sends a turn, which also brings x and
  // y to 0.
  if (p.turn_z) {
    e.tweens().rotate_to(item,
                         with_delay({{"x", 0}, {"y", 0}, {"z", *p.turn_z}, {"time", p.time}, {"easetype", p.ease}}));
  }
  if (p.scale) {
    e.tweens().scale_to(item,
                        with_delay({{"x", p.scale->x}, {"y", p.scale->y}, {"time", p.time}, {"easetype", p.ease}}));
  }
  eng::TweenArgs move = with_delay({{"x", p.at.x}, {"y", p.at.y}, {"time", p.time}, {"easetype", p.ease}});
  // A name without a target, or a target without a name, gives a move with no completion call.
  if (!p.then.empty() && p.then_target) {
    move.push_back({"oncomplete", p.then});
    move.push_back({"oncompletetarget", p.then_target});
  }
  if (p.until_taken) e.tweens().bring_in(item, move);
  else e.tweens().move_to(item, move);
}

void snap_home(eng::Object& item) { snap_home(item, item.home); }

void snap_home(eng::Object& item, eng::Vec2 home) { item.set_local_position({home.x, home.y, 0}); }

}  // namespace mech
