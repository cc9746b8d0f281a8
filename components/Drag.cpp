#include "components/Drag.h"

#include "components/drag_follow.h"

TIDY_REGISTER(Drag);

void Drag::pointer_down() {
  mech::grab(*this, screenPoint, offset);
  if (!ActionDownEvent.empty()) ActionDownEvent.raise();
}

void Drag::pointer_drag() {
  mech::follow(*this, screenPoint, offset);
  if (!ActionMoveEvent.empty()) ActionMoveEvent.raise();
}

void Drag::pointer_up() {
  mech::let_go(*this);
  if (!ActionUpEvent.empty()) ActionUpEvent.raise();
}
