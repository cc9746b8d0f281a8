/*
 * The saved preference sets the engine's sound at start, while a tap flips the engine's current
 * state and writes the result back to the preference. The icon is redrawn from the same value.
 */
#include "shell/SoundButton.h"

#include "game/GameManager.h"

TIDY_REGISTER(SoundButton);

bool SoundButton::sound_wanted(eng::Prefs& prefs) {
  // A stored 0 is the one value that reads as off.
  return !prefs.has(PrefKeys::sound) || prefs.get_int(PrefKeys::sound) != 0;
}

void SoundButton::apply_saved(eng::Engine& engine) { engine.audio().set_sound_on(sound_wanted(engine.prefs())); }

void SoundButton::start() {
  // A value written since the start (a play script's set-pref) counts from here on too.
  apply_saved(engine());
  show(engine().audio().sound_on());
}

void SoundButton::toggle() {
  const bool on = !engine().audio().sound_on();
  engine().audio().set_sound_on(on);
  engine().prefs().set_int(PrefKeys::sound, on ? 1 : 0);
  show(on);
  engine().log().info(on ? "sound on" : "sound off");
}

void SoundButton::show(bool on) {
  if (object().sprite) object().sprite->image = on ? kOnImage : kOffImage;
}
