// store_drag1: the store room's drag tool. The level script attaches one to the object the child
// may move now: the bulbs, the tools, the chemicals, the clothes, the screwdriver, the fan's
// towel, the window towel and the shower.
//
// It follows the pointer (drag_follow.h) and then, by the object's name, tests the object's new
// position against that object's target region (strictly inside, region.h):
//   bulbs, tools, chemicals, clothes   the item's region: it is lifted back to its place order
//                and the level script's fit step for it is called, which takes it over.
//   "screwdriver"  the region of the nut whose game-state flag (boolnut1…boolnut4) is up:
//                open_nut1…open_nut4.
//   "towel"        the fan's hub: the fan's dust fades by 0.015 a frame; below 0 the tool takes
//                itself off and calls frontwapsi.
//   "windowtowel"  each half of the window: its dirt fades and its foam grows by 0.004 a frame
//                (scrub.h); both halves at 0 or below: shower.
//   "shower"       each half: its foam fades by 0.004 a frame; both at 0 or below: the tool
//                takes itself off and calls showmain.
// A towel rubbing its region plays the rub sound (once, not restarted each frame) and stops it
// when it leaves the region, when it is let go and when the rubbing is done.
// Released, the object snaps back to its home (a local position). An accepted item or a finished
// tool has lost its drag tool by then, so it stays where it is. The rubbing counters live here,
// one set per instance, so a new tool starts from a dirty window again.
#pragma once
#include "components/drag_follow.h"
#include "platform/core/registry.h"

class store_drag1 : public mech::DragFollow {
 public:
  static constexpr const char* kClassName = "store_drag1";
  static void reflect(eng::Reflect<store_drag1>&) {}

  float alpha = 1;   // towel: what is left of the fan's dust "dust"
  float beta = 1;    // window towel: what is left of "dust1", the left half's dirt
  float beta1 = 0;   // window towel: the foam "bubble1" on the left half
  float gema = 1;    // window towel: what is left of "dust2", the right half's dirt
  float gema1 = 0;   // window towel: the foam "bubble2" on the right half
  float water1 = 1;  // shower: what is left of "bubble1"
  float water2 = 1;  // shower: what is left of "bubble2"

  // The name cases of a drag frame, on the object's position as it stands now (the drag frame
  // runs them right after following the pointer).
  void reach_targets() override;

 private:
  void on_press() override;
  void on_release() override;
  void drop(eng::Vec3 at);
  void screwdriver(eng::Vec3 at);
  void towel(eng::Vec3 at);
  void windowtowel(eng::Vec3 at);
  void shower(eng::Vec3 at);
};
