// Following the pointer: the one scheme of every drag in the game (the generic Drag and
// DragMixIngredients, and each level's drag tool).
//
//   pointer down:  offset = object position - W, W being the pointer's screen point turned into
//                  the world at depth screenPoint.z
//   every frame:   object position = (W.x + offset.x, W.y + offset.y, 0): the depth becomes 0
//   release:       the cursor is made visible again
//
// The tools keep `screenPoint` and `offset` as their own fields and pass them in, so the grab
// offset is taken anew on every press and nothing else carries over between drags.
#pragma once
#include "platform/behaviour.h"
#include "platform/math.h"

namespace mech {

// The pointer's world point at depth screenPoint.z (the camera is orthographic: depth does not
// move the point, it only becomes its z).
eng::Vec3 pointer_world(eng::Engine& e, const eng::Vec3& screenPoint);

// Pointer down: records offset = the object's world position - the pointer's world point.
void grab(eng::Behaviour& self, const eng::Vec3& screenPoint, eng::Vec3& offset);

// A drag frame: moves the object to the pointer plus the offset, at depth 0, and returns the new
// world position (the position a level's region tests read).
eng::Vec3 follow(eng::Behaviour& self, const eng::Vec3& screenPoint, const eng::Vec3& offset);

// Release: the pointer cursor is shown again.
void let_go(eng::Behaviour& self);

}  // namespace mech
