// sound: keeps the rub sound "rubsound" going while a tool rubs a dirt, and stops it when the
// tool leaves.
//
// Every physics step in which a collider tagged `Tag` stays in its trigger: the rub sound is
// started unless it is playing, and the log line "Sound trigger for dust" is written. Any
// collider leaving the trigger stops the rub sound.
#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class sound : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "sound";
  static void reflect(eng::Reflect<sound>& r) { r.field("Tag", &sound::Tag); }

  std::string Tag;  // the tag of the tool whose rubbing sounds (scene data)

  void trigger_stay(const eng::Contact& c) override;
  void trigger_exit(const eng::Contact& c) override;
};
