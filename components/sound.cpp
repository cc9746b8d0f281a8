/*
 * Starts the rub sound while a matching collider stays and stops it when any collider leaves.
 */
#include "components/sound.h"

#include "components/feedback.h"
#include "platform/core/engine.h"

TIDY_REGISTER(sound);

void sound::trigger_stay(const eng::Contact& c) {
  if (c.tag() != Tag) return;
  mech::keep_playing(*this, "rubsound");
  engine().log().info("Sound trigger for dust");
}

void sound::trigger_exit(const eng::Contact&) { mech::stop_sound(*this, "rubsound"); }
