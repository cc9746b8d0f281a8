#include "components/slide.h"

#include "components/place.h"
#include "components/scene_ops.h"
#include "platform/engine.h"

namespace mech {

void slide(eng::Behaviour& level, std::string_view name, eng::Vec2 to, const char* then, float delay) {
  eng::Object* o = need(level.engine(), name);
  if (!o) return;
  Placement p{.at = to, .delay = delay};
  if (then) {
    p.then = then;
    p.then_target = &level.object();
  }
  place(level.engine(), *o, p);
}

}  // namespace mech
