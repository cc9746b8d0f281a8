/*
 * Contacts are filtered by tag before the log line and the shared fade step.
 */
#include "components/Carpet_cleaning.h"

#include "components/scrub.h"
#include "platform/core/engine.h"

TIDY_REGISTER(Carpet_cleaning);

void Carpet_cleaning::trigger_stay(const eng::Contact& c) {
  if (c.tag() != Tag) return;
  engine().log().info("Hello dust");
  mech::rub_fade(object(), alpha, 0.004f);
}
