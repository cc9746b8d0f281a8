/*
 * Every helper goes through need, which finds the object by name and logs its absence. The setters
 * then check for the component they want, log if it is lacking, and otherwise act on it. Nothing
 * is cached or thrown, so a caller can carry on after a failure.
 */
#include "shell/scene_lookup.h"

#include <string>

#include "platform/core/engine.h"

namespace shell {

namespace {

void complain(const eng::Behaviour& by, std::string_view name, const char* what) {
  by.engine().log().error(by.class_name() + " on \"" + by.object().name() + "\": \"" + std::string(name) + "\" " +
                          what);
}

}  // namespace

eng::Object* need(const eng::Behaviour& by, std::string_view name) {
  eng::Object* o = by.find(name);
  if (!o) complain(by, name, "is not in the scene");
  return o;
}

void set_button(const eng::Behaviour& by, std::string_view name, bool enabled) {
  eng::Object* o = need(by, name);
  // need has already logged the missing object, so returning quietly keeps it to one error per
  // fault.
  if (!o) return;
  if (!o->button) return complain(by, name, "has no sprite button");
  o->button->enabled = enabled;
}

void set_sprite_color(const eng::Behaviour& by, std::string_view name, eng::Color c) {
  eng::Object* o = need(by, name);
  if (!o) return;
  if (!o->sprite) return complain(by, name, "has no sprite");
  o->sprite->color = c;
}

void play_sound(const eng::Behaviour& by, std::string_view name) {
  eng::Object* o = need(by, name);
  if (!o) return;
  if (!o->audio) return complain(by, name, "has no audio source");
  o->audio->play();
}

}  // namespace shell
