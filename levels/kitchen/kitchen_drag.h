// kitchen_drag: the kitchen's drag tool. The level script attaches one to the object the child
// may move now: a bottle, the six pieces of the dish set, the hammer, a new pipe piece, a dirty
// dish, the sponge.
//
// It follows the pointer (drag_follow.h) and then, by the object's name, tests the object's new
// position against that object's target region (strictly inside, region.h):
//   bottles      the shelf: counted in bottle_count, the bottle's step (bottle1, g_bottle2,
//                g_bottle1) takes it over.
//   dish set     the basket (the plate and the green cup have a deeper region): its ...set step.
//   hammer       the pipe: hammer_work, once.
//   pipe pieces  their seats: setpipe1, setpipe2, setpipe3.
//   dirty dishes the sink: while held there the dish's mud fades (fade.h: the counter is the mud
//                sprite's alpha itself); below 0.5 the dish settles in the sink and the sponge
//                is handed out (spunch).
//   sponge       the sink: rubs the mud of the dish whose wash flag is up; below 0 the dish is
//                put away (away...) and the sponge goes back (spuncheffect).
// Released, the object snaps back to its home (a local position). An object whose target took
// it over has lost its tool by then, so it stays where the level put it.
#pragma once
#include "components/drag_follow.h"
#include "platform/core/registry.h"

class kitchen;

class kitchen_drag : public mech::DragFollow {
 public:
  static constexpr const char* kClassName = "kitchen_drag";
  static void reflect(eng::Reflect<kitchen_drag>&) {}

  float alpha = 1.0f;   // only ever shown in the plate's "mud value" log line
  bool hammer = false;  // the hammer has reached the pipe

  // The name cases of a drag frame, on the object's position as it stands now (the drag frame
  // runs them right after following the pointer).
  void reach_targets() override;

 private:
  void on_press() override;
  void on_release() override;
  kitchen* level();
  void put_on_shelf(eng::Vec3 at);
  void put_in_basket(eng::Vec3 at);
  void knock(eng::Vec3 at);
  void fit_pipe(eng::Vec3 at);
  void wash(eng::Vec3 at);
  void rub(eng::Vec3 at);
};
