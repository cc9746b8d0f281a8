/*
 * Resolves names to scene objects and changes one property of what it finds. The by-name
 * operations start with need(), which logs a miss and returns null, and they then return without a
 * change; complain() covers an object that exists but lacks the part wanted. The overloads that
 * take an object directly skip a missing sprite without logging.
 */
#include "components/scene_ops.h"

#include <string>

namespace mech {

namespace {

// "CLASS on \"OBJECT\": ": the script that asked.
std::string asker(const eng::Behaviour& by) { return by.class_name() + " on \"" + by.object().name() + "\": "; }

}  // namespace

// A null result has already been logged, so callers test for it and add no second message.
eng::Object* need(const eng::Behaviour& by, std::string_view name) {
  eng::Object* o = by.find(name);
  if (!o) {
    by.engine().log().error(asker(by) + "no object \"" + std::string(name) + "\" in scene \"" +
                            by.engine().scene_name() + "\"");
  }
  return o;
}

void complain(const eng::Behaviour& by, std::string_view name, std::string_view what) {
  by.engine().log().error(asker(by) + "\"" + std::string(name) + "\" " + std::string(what));
}

std::optional<eng::Vec2> home_of(const eng::Behaviour& by, std::string_view name) {
  if (eng::Object* o = need(by, name)) return o->home;
  return std::nullopt;
}

std::optional<eng::Vec2> place_of(const eng::Behaviour& by, std::string_view name) {
  eng::Object* o = need(by, name);
  // Only an object that exists is reported here; both failures end in nullopt.
  if (o && !o->place) complain(by, name, "has no place");
  return o ? o->place : std::nullopt;
}

void set_button(const eng::Behaviour& by, std::string_view name, bool enabled) {
  eng::Object* o = need(by, name);
  if (!o) return;
  if (!o->button) return complain(by, name, "has no sprite button");
  o->button->enabled = enabled;
}

void remove_collider(const eng::Behaviour& by, std::string_view name) {
  if (eng::Object* o = need(by, name)) o->remove_box();
}

void set_white(eng::Object& o, float alpha) {
  // The colour is replaced whole, so any earlier tint is lost, not just the alpha.
  if (o.sprite) o.sprite->color = {1, 1, 1, alpha};
}

void set_white(const eng::Behaviour& by, std::string_view name, float alpha) {
  eng::Object* o = need(by, name);
  if (!o) return;
  // Checked before delegating, because the overload above would skip a missing sprite silently.
  if (!o->sprite) return complain(by, name, "has no sprite");
  set_white(*o, alpha);
}

void set_order(eng::Object& o, int order) {
  if (o.sprite) o.sprite->order = order;
}

void set_visible(const eng::Behaviour& by, std::string_view name, bool visible) {
  if (eng::Object* o = need(by, name)) o->visible = visible;
}

void attach(const eng::Behaviour& by, std::string_view name, std::string_view class_name) {
  if (eng::Object* o = need(by, name)) by.engine().attach(*o, class_name);
}

}  // namespace mech
