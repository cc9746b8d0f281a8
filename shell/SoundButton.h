// The sound switch of the main menu ("soundbtn"): a tap turns the music and every effect off,
// the next one on again. The choice is the preference "sound" (1 on, 0 off; never written
// reads as on), so it holds for the next start too; the button's icon shows it.
//
// Off means nothing reaches the sound device from that frame on (platform/core/audio.h, levels).
// A tap logs "sound off" or "sound on".
#pragma once
#include "platform/core/engine.h"

class SoundButton : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "SoundButton";
  static void reflect(eng::Reflect<SoundButton>& r) { r.method("toggle", &SoundButton::toggle); }

  static constexpr const char* kOnImage = "shared/btn_sound_on.svg";
  static constexpr const char* kOffImage = "shared/btn_sound_off.svg";

  // The saved choice.
  static bool sound_wanted(eng::Prefs& prefs);
  // Sets the engine's sound as saved; the game calls it before its first scene.
  static void apply_saved(eng::Engine& engine);

  void start() override;
  // The button's message: the other choice, saved and heard at once.
  void toggle();

 private:
  void show(bool on);
};
