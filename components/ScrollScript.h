// A constant drift: every frame the object moves by speed x direction (component by component)
// units per second of game time, along its own axes. With the defaults it drifts left at 3
// units a second.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class ScrollScript : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "ScrollScript";
  static void reflect(eng::Reflect<ScrollScript>& r) {
    r.field("speed", &ScrollScript::speed);
    r.field("direction", &ScrollScript::direction);
  }

  eng::Vec2 speed{3, 0};
  eng::Vec2 direction{-1, 0};

  void update() override;
};
