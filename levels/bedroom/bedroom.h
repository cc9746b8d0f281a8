// The bedroom, level 1: the script on "Bedroom" that runs the whole level as a chain of steps.
//
// Make the bed (tap the sheet), vacuum three dust patches off the carpet in its close-up, wipe
// two patches of dust off the wall with a towel, put seven cosmetics back on the shelf, fit three
// wooden parts into the broken chair and watch the hammer nail them; then the next button
// unlocks the kitchen and returns to the selection screen, after a rate-us prompt when one is
// due. Each step changes scene objects (found by name when it runs) and hands over to the next
// by a button tap, a tween's completion, a delayed call, or a call from the drag tool `drag`.
// The script keeps no state of its own: progress is in the scene (which buttons are enabled,
// which objects carry a drag tool, where things stand).
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class bedroom : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "bedroom";
  static void reflect(eng::Reflect<bedroom>& r);

  eng::ObjectRef rateUsBox;  // the rate-us panel, set in the scene data

  void start() override;

  // The bed, the carpet, the wall and the shelf.
  void bedsheet();
  void vaccume_arrow();
  void Carpet_cleaning();
  void Vaccume_drag();
  void hide_dust();
  void walldust();
  void towel_drag();
  void remove_towel();
  void Cosmetics_drag();

  // The chair, and the way out.
  void chair_arrow();
  void chair_drag();
  void set_wood();
  void stop_scale1();
  void set_wood2();
  void stop_scale2();
  void set_wood3();
  void stop_scale3();
  void hammer_left();
  void otherside();
  void hammer_Right();
  void Cmplete_level();
  void next_level();
  void showRateUs();
  void chalaga();

 private:
  // Every move of this level: to world (x, y), z kept, 1 s, easeInBounce, no loop.
  // until_taken: a tool flying in stops where the child takes it (Tweens::bring_in).
  void move(const char* name, float x, float y, float delay = 0, const char* then = nullptr, bool until_taken = false);
};
