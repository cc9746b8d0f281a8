// The kitchen, level 2: the script on "kitchen" that runs the whole level as a chain of steps.
//
// Put three bottles back on the shelf one after another, collect the six pieces of the dish set
// into the basket in any order, open the door under the sink and mend the pipe (the hammer
// knocks the three broken pieces out by itself, then the three new pieces are fitted in order),
// turn on the tap and wash six dirty dishes one after another (each held in the sink until half
// its mud is gone, then rubbed clean with the sponge); then the next button unlocks the bathroom
// and returns to the selection screen.
//
// Each step changes scene objects (found by name when it runs) and hands over to the next by a
// button tap, a tween's completion, a delayed call, or a direct call from the drag tool
// `kitchen_drag`. Progress lives in the scene (which objects carry a drag tool, which buttons
// are enabled, where things stand), in the two counters below and in the game state's wash
// flags.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class kitchen : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "kitchen";
  static void reflect(eng::Reflect<kitchen>& r);

  int count = 0;      // dish-set pieces already in the basket, 0 to 6
  int pipecount = 0;  // new pipe pieces fitted, 0 to 3

  void start() override;

  // The shelf: three bottles, in a fixed order.
  void clean_shelves();
  void showfitarrow();
  void bottle1();
  void bottle1_btn();
  void g_bottle2();
  void bottle2_btn();
  void g_bottle1();
  void bottle1_btn1();

  // The dish set: six pieces into the basket, any order.
  void floor_drag();
  void g_cupset();
  void b_cupset();
  void w_cupset();
  void b_jugset();
  void plateset();
  void chamchaset();
  void gcup_effect();
  void bcup_effect();
  void wcup_effect();
  void bjug_effect();
  void plate_effect();
  void chamcha_effect();
  void showpipearrow();

  // The pipe under the sink.
  void pipe_repairing();
  void hammer_work();
  void pipethrow();
  void leftpipe();
  void throwleft();
  void rightpipe();
  void throwright();
  void newpipe();
  void setpipe1();
  void setpipe2();
  void setpipe3();
  void pipe1_effect();
  void pipe2_effect();
  void pipe3_effect();
  void sideaway();
  void washingarrow();

  // The washing up, and the way out.
  void showwashing();
  void adding_drag();
  void spunch();
  void spuncheffect();
  void khatam();
  void awayplate();
  void awaychamcha();
  void awaygcup();
  void awaywcup();
  void awaybcup();
  void awayjug();
  void complete();
  void spunchdestroy();
  void nextlevel();

 private:
  void put_in_basket(int row);
  void fit_pipe(int row);
  void pipe_fixed(int row);
  void put_away(int row);
  // The hammer's knock: it swings between its angle and 40 degrees without end.
  void swing_hammer();
};
