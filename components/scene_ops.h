// Small operations the level scripts and drag tools do on scene objects found by name at the
// moment of use: enable a sprite button, take away a collider, tint a sprite, set its order,
// attach a behaviour.
//
// Every level expects the objects it names to be in its scene. When one is missing (broken
// scene data) the operation logs one error line naming it and does nothing else, so a level
// never crashes on content.
#pragma once
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace mech {

// The active object of that name, or null after an error line "no scene object \"NAME\"".
eng::Object* need(eng::Engine& e, std::string_view name);

// Enables or disables the object's sprite button.
void set_button(eng::Engine& e, std::string_view name, bool enabled);
// Destroys the object's box collider: it no longer reacts to a finger.
void remove_collider(eng::Engine& e, std::string_view name);
// Sets the sprite colour to white with this alpha: how the hint arrow is shown (1) and hidden (0)
// and how a dirt sprite shows what is left of it (the alpha may go below 0; drawing clamps).
void set_white(eng::Object& o, float alpha);
void set_white(eng::Engine& e, std::string_view name, float alpha);
// Sets the sorting order of the object's sprite.
void set_order(eng::Object& o, int order);
// Shows or hides the object's renderer (it stays active and findable).
void set_visible(eng::Engine& e, std::string_view name, bool visible);
// Attaches a behaviour to the object by class name (an unknown class is an error line).
void attach(eng::Engine& e, std::string_view name, std::string_view class_name);

}  // namespace mech
