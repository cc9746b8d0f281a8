// What the shell's scripts need of their scene, looked up by name at the moment of use.
//
// The scenes are ours, so a missing object is a fault of the scene data, never of the player:
// it is reported on the log as an error naming the script and the object, and the step skips
// what needed it and goes on with the rest.
#pragma once
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace shell {

// The active scene object of that name, or null (logged).
eng::Object* need(const eng::Behaviour& by, std::string_view name);
// Enables or disables the sprite button of the named object (logged when there is none).
void set_button(const eng::Behaviour& by, std::string_view name, bool enabled);
// Sets the sprite colour of the named object (logged when there is no sprite).
void set_sprite_color(const eng::Behaviour& by, std::string_view name, eng::Color c);
// Plays the audio source of the named object (logged when there is none).
void play_sound(const eng::Behaviour& by, std::string_view name);

}  // namespace shell
