// AlphaScalerscript: a dirt (or foam) that a tool rubs away, and whose end moves the bathroom
// on. It sits on the dirt's sprite together with a trigger box collider.
//
// Every physics step in which a collider tagged `Tag` stays in the trigger, `alpha` goes down by
// 0.004 and the sprite shows it as the alpha of white: 250 steps of a still tool make it vanish
// (just below 0 at the 250th). Once it is below 0, the next stay of the sponge (tag "alpha") or
// of the hand shower (tag "bubble") completes it:
//   "alpha"   the commode's dirt is scrubbed: `dust` of the bathroom script; `alpha` back to 1
//             (the sprite keeps its last, transparent colour)
//   "bubble"  the commode's foam is rinsed: `spunchcamod` cleared, `shower` of the script, the
//             hand shower's water "partical" stopped
// and in both cases the trigger collider goes and the sponge "spunch" loses its DragBrush1.
// It completes once: a done flag is set at completion and tested first, so a stay that comes
// in later (a second physics step in the same frame, at 30 fps) neither brings the dirt back
// nor calls the script again. Any collider leaving the trigger stops the rub sound "rubsound".
#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class AlphaScalerscript : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "AlphaScalerscript";
  static void reflect(eng::Reflect<AlphaScalerscript>& r) {
    r.field("Tag", &AlphaScalerscript::Tag);
    r.field("count", &AlphaScalerscript::count);
  }

  float alpha = 1.0f;  // what is left of the sprite; 1 again from the start
  std::string Tag;     // the tag of the tool that fades it (scene data)
  float count = 0.0f;  // only shown in the start log line
  bool done = false;   // the completion has run

  void start() override;
  void trigger_stay(const eng::Contact& c) override;
  void trigger_exit(const eng::Contact& c) override;
};
