// DragBrush1: the bathroom's drag tool. The level script puts one on the tool the child may move
// now: the germ spray "spraygerm", the sponge "spunch", the hand shower "shower", the floor
// shower "floorshower".
//
// It follows the pointer (drag_follow.h) and then, by the tool's name and the game state's two
// sponge flags, tests the tool's new position against its regions (strictly inside, region.h):
//   "spunch" on the commode (`spunchcamod`)   the rub sound plays and the commode's foam
//             "cmdbubble" builds up, 0.01 a frame, to just above 1 (scrub.h: lather)
//   "spunch" on floor patch 1 or 2 (`spunchfloor`)   the patch's dirt fades into foam, 0.01 a
//             frame (scrub.h: scrub); once both foams are above 1, the sponge's drag goes and
//             the script's `floorshower` comes
//   "floorshower" over patch 1 or 2 (`spunchfloor`)   the patch's foam rinses away, 0.01 a frame
//             (fade.h); once both are at 0 or below, the water sound stops and `showeroutside`
// The germ spray and the hand shower only follow the finger: their cleaning is done by the
// trigger components (destroygerm, AlphaScalerscript). Pressed, the sponge clicks and shows the
// arrow; the germ spray hides it and starts its mist and hiss. Let go, each tool goes back to
// its rest place (a local position) and stops its sounds and water. The counters belong to
// one copy: a new copy starts again from 1 and 0.
#pragma once
#include "components/drag_follow.h"
#include "platform/core/registry.h"

class DragBrush1 : public mech::DragFollow {
 public:
  static constexpr const char* kClassName = "DragBrush1";
  static void reflect(eng::Reflect<DragBrush1>&) {}

  float alpha = 1.0f;      // what is left of the floor dirt "floordust"
  float alpha1 = 0.0f;     // foam "bubble" on it while the sponge scrubs
  float beta = 1.0f;       // the second floor dirt "floordust2"
  float beta1 = 0.0f;      // foam "bubble2" on it
  float cmdbubble = 0.0f;  // foam on the commode, "cmdbubble"
  float gema = 1.0f;       // "bubble" while the floor shower rinses it
  float gema1 = 1.0f;      // "bubble2" while the floor shower rinses it

  // The name cases of a drag frame, on the tool's position as it stands now (the drag frame
  // runs them right after following the pointer).
  void reach_targets() override;

 private:
  void on_press() override;
  void on_release() override;
  void sponge(eng::Vec3 at);
  void floor_shower(eng::Vec3 at);
  void floor_scrub_test();
  void rinse_test();
};
