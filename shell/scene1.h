// The level selection ("selection" scene): a card "hN" for each room N of the room table
// (game/rooms.h: bedroom, kitchen, bathroom, store), with a lock "lN" over each room not yet
// unlocked. Tapping a card opens the loading panel; its bar grows 0.5 units a second and, once it
// is 4.1 units wide, the chosen room's scene loads. Adverts: the banner at start, an
// interstitial on the first visit after the main menu, and two more requests when the bar is
// full.
//
// A lock opens only when its key reads exactly 1; 0 shows the lock and disables the card, and
// any other value (a hand-edited file) leaves both as the scene has them: locked.
#pragma once
#include "game/GameManager.h"
#include "game/rooms.h"
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class scene1 : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "scene1";
  static void reflect(eng::Reflect<scene1>& r) {
    r.method("step1", &scene1::step1);
    r.field("Loading", &scene1::Loading);
    r.field("fill", &scene1::fill);
    r.field("load", &scene1::load);
    r.field("backBtn", &scene1::backBtn);
  }

  static constexpr const char* level2_saves = PrefKeys::level2_saves;
  static constexpr const char* level3_saves = PrefKeys::level3_saves;
  static constexpr const char* level4_saves = PrefKeys::level4_saves;

  eng::ObjectRef Loading;  // the loading panel, inactive until a level is chosen
  eng::ObjectRef fill;     // the loading bar's fill; its sprite's width grows
  bool load = false;       // a level is chosen and the bar is filling
  bool backBtn = false;    // the back key may return to the main menu

  void start() override;
  void update() override;
  // A level card was tapped; its button carries the room's number.
  void step1(int level);

 private:
  void set_lock(const game::Room& room);
  // Turns off the cards of rooms N down to 1.
  void disable_cards(int from);
  void show_interstitial();
};
