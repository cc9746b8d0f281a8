// Following the pointer: the one scheme of every drag in the game. The generic Drag and
// DragMixIngredients and each level's drag tool derive from DragFollow, which frames the three
// pointer callbacks alike for all of them:
//
//   pointer down:  offset = object position - W, W being the pointer's screen point turned into
//                  the world at depth screenPoint.z; then the tool's on_press(); then
//                  ActionDownEvent
//   every frame:   object position = (W.x + offset.x, W.y + offset.y, 0): the depth becomes 0;
//                  then the tool's reach_targets() on the position just reached; then
//                  ActionMoveEvent
//   release:       the cursor is made visible again; then the tool's on_release(); then
//                  ActionUpEvent
//
// A level tool's on_release() puts the object back to its home (mech::snap_home): the place the
// scene gives it, which is its scene position unless the scene names a "home" of its own (a
// tool that waits off screen and rests, once brought in, elsewhere).
//
// The grab offset is taken anew on every press, so nothing else carries over between drags.
#pragma once
#include "components/action_event.h"
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace mech {

class DragFollow : public eng::Behaviour {
 public:
  eng::Vec3 screenPoint{};  // depth of the pointer's world point; nothing sets it, so 0
  eng::Vec3 offset{};       // object position - pointer world point, taken on pointer down
  // Raised last in each callback, after the tool's own step.
  ActionEvent ActionDownEvent, ActionMoveEvent, ActionUpEvent;

  void pointer_down() final;
  void pointer_drag() final;
  void pointer_up() final;

 protected:
  // The tool's own steps; none by default (the object only follows the pointer).
  virtual void on_press() {}
  virtual void reach_targets() {}
  virtual void on_release() {}
};

}  // namespace mech
