/*
 * Lowers a germ count kept in GameManager as germs enter, and tells the bathroom when few remain.
 */
#include "components/destroygerm.h"

#include "components/feedback.h"
#include "game/GameManager.h"
#include "platform/core/engine.h"

TIDY_REGISTER(destroygerm);

void destroygerm::trigger_enter(const eng::Contact& c) {
  engine().log().info("destroy trigger");
  if (c.tag() != "germ") return;
  if (c.other.destroy_pending()) return;
  GameManager& gm = GameManager::Instance(engine());
  gm.germcount -= 1.0f;
  mech::play_sound(*this, "germsound");
  engine().destroy(c.other);
  // The flag is needed because later germs keep the count at or below 1.
  if (!moved_on_ && gm.germcount <= 1.0f) {
    moved_on_ = true;
    engine().send("bathroom", "showbrush");
  }
}
