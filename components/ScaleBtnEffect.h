// The pulsing hint: the object swells to x 1.1, y 1.02 and back without end.
//
// The request belongs to the object, not to this behaviour: disabling or removing the behaviour
// does not stop the pulse; pausing the object's tweens freezes it where it stands. A second
// copy on the same object submits an equal request, which the tween facility drops, so the
// object keeps one pulse (and a frozen one stays frozen).
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class ScaleBtnEffect : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "ScaleBtnEffect";
  static void reflect(eng::Reflect<ScaleBtnEffect>&) {}
  // Submits the effect's one endless tween request for its own object.
  void start() override;
};
