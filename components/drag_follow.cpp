#include "components/drag_follow.h"

#include "platform/core/engine.h"

namespace mech {

namespace {

// The pointer's world point at depth screenPoint.z (the camera is orthographic: depth does not
// move the point, it only becomes its z).
eng::Vec3 pointer_world(eng::Engine& e, const eng::Vec3& screenPoint) {
  const eng::Vec3 s = e.input().pointer_screen();
  return e.camera().screen_to_world({s.x, s.y, screenPoint.z});
}

}  // namespace

void DragFollow::pointer_down() {
  offset = object().position() - pointer_world(engine(), screenPoint);
  on_press();
  ActionDownEvent.raise();
}

void DragFollow::pointer_drag() {
  const eng::Vec3 w = pointer_world(engine(), screenPoint);
  object().set_position({w.x + offset.x, w.y + offset.y, 0});
  reach_targets();
  ActionMoveEvent.raise();
}

void DragFollow::pointer_up() {
  engine().input().set_cursor_visible(true);
  on_release();
  ActionUpEvent.raise();
}

}  // namespace mech
