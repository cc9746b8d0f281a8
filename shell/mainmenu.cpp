/*
 * Quiets the bed sound, plays a sound and loads the bedroom; a missing bed sound does not stop the
 * scene change.
 */
#include "shell/mainmenu.h"

#include "components/feedback.h"
#include "components/scene_ops.h"
#include "platform/core/engine.h"

TIDY_REGISTER(mainmenu);

void mainmenu::play() {
  if (eng::Object* bed = mech::need(*this, "bedsound")) {
    if (bed->audio) bed->audio->set_volume(0.2f);
    else mech::complain(*this, "bedsound", "has no audio source");
  }
  mech::play_sound(*this, "playsound");
  engine().load_scene("bedroom");
  engine().log().info("here");
}
