#include "components/drag_follow.h"

#include "platform/engine.h"

namespace mech {

eng::Vec3 pointer_world(eng::Engine& e, const eng::Vec3& screenPoint) {
  const eng::Vec3 s = e.input().pointer_screen();
  return e.camera().screen_to_world({s.x, s.y, screenPoint.z});
}

void grab(eng::Behaviour& self, const eng::Vec3& screenPoint, eng::Vec3& offset) {
  offset = self.object().position() - pointer_world(self.engine(), screenPoint);
}

eng::Vec3 follow(eng::Behaviour& self, const eng::Vec3& screenPoint, const eng::Vec3& offset) {
  const eng::Vec3 w = pointer_world(self.engine(), screenPoint);
  const eng::Vec3 to{w.x + offset.x, w.y + offset.y, 0};
  self.object().set_position(to);
  return self.object().position();
}

void let_go(eng::Behaviour& self) { self.engine().input().set_cursor_visible(true); }

}  // namespace mech
