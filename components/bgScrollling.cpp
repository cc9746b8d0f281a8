/*
 * Scrolls a material by writing its offset in the world's table, which is keyed by material. start
 * saves the offset found there, update overwrites it each frame, and on_disable restores it.
 */
#include "components/bgScrollling.h"

#include <cmath>

#include "platform/core/engine.h"

TIDY_REGISTER(bgScrollling);

eng::Vec2* bgScrollling::offset() {
  if (object().material.empty()) return nullptr;
  return &object().world().material_offsets[object().material];
}

void bgScrollling::light(const char* emitter_object) {
  eng::Object* o = find(emitter_object);
  if (!o || !o->emitter) {
    engine().log().error(std::string("bgScrollling on \"") + object().name() + "\": no particle emitter \"" +
                         emitter_object + "\" in the scene");
    return;
  }
  o->emitter->order = 50;
  o->emitter->play();
}

void bgScrollling::start() {
  if (eng::Vec2* off = offset()) {
    // Saved by value before the first update overwrites the entry.
    savedOffset = *off;
    saved_ = true;
  } else {
    engine().log().error("bgScrollling on \"" + object().name() + "\": the object has no material to scroll");
  }
  light("collision");
  light("partical1");
}

void bgScrollling::update() {
  const float t = engine().time() * speed;
  // The floor keeps u from 0 up to 1 even for a negative speed: t 2.75 gives 0.75, and t -0.25
  // also gives 0.75.
  const float u = t - std::floor(t);
  engine().log().info("X1 :" + eng::str(u));
  if (eng::Vec2* off = offset()) *off = {u, 0};
}

void bgScrollling::on_disable() {
  if (!saved_) return;  // never started: nothing was changed
  if (eng::Vec2* off = offset()) *off = savedOffset;
}
