/*
 * Turns a level's named move into a Placement and hands it to place(); slide() and bring_in()
 * share move() and differ only in until_taken.
 */
#include "components/slide.h"

#include "components/place.h"
#include "components/scene_ops.h"
#include "platform/core/engine.h"

namespace mech {

namespace {

void move(eng::Behaviour& level, std::string_view name, eng::Vec2 to, const char* then, float delay, bool until_taken) {
  eng::Object* o = need(level, name);
  if (!o) return;
  // With no turn or scale set, place() sends just the move, using Placement's default time and
  // ease.
  Placement p{.at = to, .delay = delay, .until_taken = until_taken};
  if (then) {
    p.then = then;
    p.then_target = &level.object();
  }
  place(level.engine(), *o, p);
}

}  // namespace

void slide(eng::Behaviour& level, std::string_view name, eng::Vec2 to, const char* then, float delay) {
  move(level, name, to, then, delay, false);
}

void bring_in(eng::Behaviour& level, std::string_view name, eng::Vec2 to, const char* then, float delay) {
  move(level, name, to, then, delay, true);
}

}  // namespace mech
