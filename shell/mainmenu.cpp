#include "shell/mainmenu.h"

#include "platform/core/engine.h"
#include "shell/scene_lookup.h"

TIDY_REGISTER(mainmenu);

void mainmenu::play() {
  if (eng::Object* bed = shell::need(*this, "bedsound")) {
    if (bed->audio) bed->audio->set_volume(0.2f);
    else engine().log().error("mainmenu on \"" + object().name() + "\": \"bedsound\" has no audio source");
  }
  shell::play_sound(*this, "playsound");
  engine().load_scene("bedroom");
  engine().log().info("here");
}
