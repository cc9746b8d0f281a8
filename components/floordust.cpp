/*
 * Lets the tag of each staying collider start or stop one shared rub sound.
 */
#include "components/floordust.h"

#include "components/feedback.h"
#include "platform/core/engine.h"

TIDY_REGISTER(floordust);

void floordust::trigger_stay(const eng::Contact& c) {
  if (c.tag() == alpha) mech::keep_playing(*this, "rubsound");
  else mech::stop_sound(*this, "rubsound");
}
