// Feedback a level gives a child: sounds, the star burst, the pulsing hint, and the reward that
// ends a task (celebrate: stars and a sound). Objects are found by name at the moment of use;
// a missing one, or one without the part asked for, is reported on the log naming the script
// that asked (see scene_ops.h) and skipped.
#pragma once
#include <string_view>

#include "platform/core/behaviour.h"

namespace mech {

// Plays the object's audio source (a play always restarts the clip).
void play_sound(const eng::Behaviour& by, std::string_view name);
void stop_sound(const eng::Behaviour& by, std::string_view name);
// Plays the sound only when it is not playing already: for a tool's hum asked for on every
// frame of a drag, which a restart on every frame would turn into a stuck buzz.
void keep_playing(const eng::Behaviour& by, std::string_view name);
// Starts a new emission of the object's particle emitter.
void play_particles(const eng::Behaviour& by, std::string_view name);
// Starts one only when the emitter is not playing already (a burst asked for again while it
// still sparkles goes on as it was).
void keep_particles(const eng::Behaviour& by, std::string_view name);
// Ends the emission; the particles already out finish their flight.
void stop_particles(const eng::Behaviour& by, std::string_view name);
// The reward for a finished task: the burst of the emitter `stars` and the sound `sound`.
void celebrate(const eng::Behaviour& by, std::string_view sound, std::string_view stars = "stars");

// The hint arrow "arrow", shown (white, alpha 1) or hidden (alpha 0).
void show_arrow(const eng::Behaviour& by, bool shown = true);
void hide_arrow(const eng::Behaviour& by);

// The pulsing hint: attaches ScaleBtnEffect to the object and enables it.
void pulse(const eng::Behaviour& by, std::string_view name);
// Stops a pulse the way every level does: disables the first ScaleBtnEffect found on the object
// and pauses every tween of it, which freezes it at the scale reached (and pauses its other
// tweens with it).
void stop_pulse(const eng::Behaviour& by, std::string_view name);
// Ends a pulse of something that cannot be used for now, without touching its other tweens:
// every ScaleBtnEffect on it is disabled and it grows back to its own size (1, 1), so that a
// later pulse() starts afresh.
void calm(const eng::Behaviour& by, std::string_view name);

}  // namespace mech
