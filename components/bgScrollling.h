// A scrolling background: every frame the main-texture offset of the object's shared material
// is set to (u, 0), where u is the fractional part of (seconds since the game started x speed);
// on start it lights the particle emitters of "collision" and "partical1" (sorting order 50).
// When the behaviour is disabled (or its object deactivated, or its scene ends) the offset it
// found at start is put back. Every object that shares the material scrolls with it.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class bgScrollling : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "bgScrollling";
  static void reflect(eng::Reflect<bgScrollling>& r) {
    r.field("speed", &bgScrollling::speed);
    r.field("savedOffset", &bgScrollling::savedOffset);
  }

  float speed = 0;          // texture widths per second
  eng::Vec2 savedOffset{};  // the material's offset when the behaviour started

  void start() override;
  void update() override;
  void on_disable() override;

 private:
  eng::Vec2* offset();  // the shared material's offset, or null without a material
  void light(const char* emitter_object);
  bool saved_ = false;  // savedOffset holds what start found
};
