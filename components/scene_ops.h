// Finding a scene object by name at the moment of use, for every script of the game (the shell's
// screens, the level scripts, their drag tools and the components), and the small operations
// they do on what they find: enable a sprite button, take away a collider, tint a sprite, set
// its order, attach a behaviour.
//
// The scenes are ours, so a missing object, or one without the part a step needs, is a fault of
// the scene data, never of the player. It is reported as one error line naming the script that
// asked, its object and the scene:
//   store on "Store": no object "bulb9" in scene "store"
//   scene1 on "Scene1": "h2" has no sprite button
// and the step skips what needed it and goes on with the rest, so a script never crashes on
// content.
#pragma once
#include <optional>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace mech {

// The active object of that name, or null (logged).
eng::Object* need(const eng::Behaviour& by, std::string_view name);
// Logs that the named object lacks a part (`what`: "has no sprite", ...) in the form above.
void complain(const eng::Behaviour& by, std::string_view name, std::string_view what);

// The named object's home (Object::home: where it rests when let go, local), or none (logged):
// a tool brought in is brought to its home.
std::optional<eng::Vec2> home_of(const eng::Behaviour& by, std::string_view name);
// Where the named object belongs once put away (Object::place, world x, y), or none (logged).
std::optional<eng::Vec2> place_of(const eng::Behaviour& by, std::string_view name);

// Enables or disables the object's sprite button.
void set_button(const eng::Behaviour& by, std::string_view name, bool enabled);
// Destroys the object's box collider: it no longer reacts to a finger.
void remove_collider(const eng::Behaviour& by, std::string_view name);
// Sets the sprite colour to white with this alpha: how the hint arrow is shown (1) and hidden (0)
// and how a dirt sprite shows what is left of it (the alpha may go below 0; drawing clamps).
void set_white(eng::Object& o, float alpha);
void set_white(const eng::Behaviour& by, std::string_view name, float alpha);
// Sets the sorting order of the object's sprite.
void set_order(eng::Object& o, int order);
// Shows or hides the object's renderer (it stays active and findable).
void set_visible(const eng::Behaviour& by, std::string_view name, bool visible);
// Attaches a behaviour to the object by class name (an unknown class is an error line).
void attach(const eng::Behaviour& by, std::string_view name, std::string_view class_name);

}  // namespace mech
