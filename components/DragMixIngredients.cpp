/*
 * Retires an ingredient dropped in the mixing place, using a recursive walk that shifts sorting
 * orders.
 */
#include "components/DragMixIngredients.h"

#include "components/scene_ops.h"
#include "platform/core/engine.h"

TIDY_REGISTER(DragMixIngredients);

bool DragMixIngredients::doBasicCollison() {
  // This test precedes every change, so a drop elsewhere leaves the ingredient draggable.
  if (!kMixPlace.contains(object().position())) return false;
  mech::set_white(*this, "Arrow", 0);
  set_enabled(false);
  if (eng::Collider* c = object().box()) c->enabled = false;
  object().remove<DragMixIngredients>();
  object().remove_box();
  changeOrder(-50);
  return true;
}

namespace {
void shift_order(eng::Object& o, int i) {
  if (o.sprite) o.sprite->order += i;
  else if (o.tiled) o.tiled->order += i;
  // An inactive child is skipped with its whole subtree, even active objects under it.
  for (eng::Object* c : o.children())
    if (c->active()) shift_order(*c, i);
}
}  // namespace

void DragMixIngredients::changeOrder(int i) { shift_order(object(), i); }
