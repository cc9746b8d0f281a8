// Feedback a level gives a child: sounds, the star burst, the pulsing hint, and the reward that
// ends a task (celebrate: stars and a sound). Objects are found by name at the moment of use;
// a missing one is reported once on the log (see scene_ops.h) and skipped.
#pragma once
#include <string_view>

#include "platform/core/engine.h"

namespace mech {

// Plays the object's audio source (a play always restarts the clip).
void play_sound(eng::Engine& e, std::string_view name);
void stop_sound(eng::Engine& e, std::string_view name);
// Plays the sound only when it is not playing already: for a tool's hum asked for on every
// frame of a drag, which a restart on every frame would turn into a stuck buzz.
void keep_playing(eng::Engine& e, std::string_view name);
// Starts a new emission of the object's particle emitter.
void play_particles(eng::Engine& e, std::string_view name);
// Starts one only when the emitter is not playing already (a burst asked for again while it
// still sparkles goes on as it was).
void keep_particles(eng::Engine& e, std::string_view name);
// Ends the emission; the particles already out finish their flight.
void stop_particles(eng::Engine& e, std::string_view name);
// The reward for a finished task: the burst of the emitter `stars` and the sound `sound`.
void celebrate(eng::Engine& e, std::string_view sound, std::string_view stars = "stars");

// The pulsing hint: attaches ScaleBtnEffect to the object and enables it.
void pulse(eng::Engine& e, std::string_view name);
// Stops a pulse the way every level does: disables the first ScaleBtnEffect found on the object
// and pauses every tween of it, which freezes it at the scale reached (and pauses its other
// tweens with it).
void stop_pulse(eng::Engine& e, std::string_view name);
// Ends a pulse of something that cannot be used for now, without touching its other tweens:
// every ScaleBtnEffect on it is disabled and it grows back to its own size (1, 1), so that a
// later pulse() starts afresh.
void calm(eng::Engine& e, std::string_view name);

}  // namespace mech
