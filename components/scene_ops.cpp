#include "components/scene_ops.h"

#include <string>

namespace mech {

eng::Object* need(eng::Engine& e, std::string_view name) {
  eng::Object* o = e.find(name);
  if (!o) e.log().error("no scene object \"" + std::string(name) + "\"");
  return o;
}

void set_button(eng::Engine& e, std::string_view name, bool enabled) {
  if (eng::Object* o = need(e, name)) {
    if (o->button) o->button->enabled = enabled;
  }
}

void remove_collider(eng::Engine& e, std::string_view name) {
  if (eng::Object* o = need(e, name)) o->remove_box();
}

void set_white(eng::Object& o, float alpha) {
  if (o.sprite) o.sprite->color = {1, 1, 1, alpha};
}

void set_white(eng::Engine& e, std::string_view name, float alpha) {
  if (eng::Object* o = need(e, name)) set_white(*o, alpha);
}

void set_order(eng::Object& o, int order) {
  if (o.sprite) o.sprite->order = order;
}

void set_visible(eng::Engine& e, std::string_view name, bool visible) {
  if (eng::Object* o = need(e, name)) o->visible = visible;
}

void attach(eng::Engine& e, std::string_view name, std::string_view class_name) {
  if (eng::Object* o = need(e, name)) e.attach(*o, class_name);
}

}  // namespace mech
