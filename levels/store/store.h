// The store room, level 4: the script on "Store" that runs the whole level as a chain of steps.
//
// Seat three light bulbs, hang five tools and stand four bottles of chemicals in their places,
// put six pieces of clothing away in the wardrobe; open the four nuts of the exhaust fan with the
// screwdriver, lift its cover and wipe the fan with a towel, put the cover back and screw the
// nuts in again; wipe the window with a towel until foam covers it and rinse it with the shower;
// then the next button leads to the final scene. Each step changes scene objects (found by name
// when it runs) and hands over to the next by a button tap, a tween's completion, a delayed call,
// or a call from the drag tool `store_drag1`.
//
// The script keeps three counters (bulbs, tools, chemicals put in place); everything else of the
// level's progress is in the scene (which objects carry a drag tool, which buttons are enabled)
// and, for the fan's nuts, in the game state's `screwbool` and `boolnut1`…`boolnut4`.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class store : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "store";
  static void reflect(eng::Reflect<store>& r);

  int count = 0;      // bulbs seated, 0 to 3
  int toolcount = 0;  // tools in their places, 0 to 5
  int chemical = 0;   // chemicals in their places, 0 to 4

  void start() override;

  // Bulbs.
  void arrowbulb();
  void fitbulb1();
  void fitbulb2();
  void fitbulb3();
  void bulb1effect();
  void bulb2effect();
  void bulb3effect();

  // Tools.
  void add_drags();
  void fittoola();
  void fittoolg();
  void fittoolp();
  void fittoolq();
  void fittoolr();
  void toolaeffect();
  void toolgeffect();
  void toolpeffect();
  void toolqeffect();
  void toolreffect();

  // Chemicals.
  void chemical_drags();
  void chemicalcarrow();
  void fitchemicalc();
  void fitchemicalb();
  void fitchemicalf1();
  void fitchemicalf2();
  void chemicalceffect();
  void chemicalbeffect();
  void chemicalf1effect();
  void chemicalf2effect();

  // Clothes.
  void suiting_drag();
  void fitsuit1();
  void fitsuitw2();
  void fitshoesw();
  void fitpink();
  void fitshoesb();
  void fitbrown();
  void suit1effect();
  void suitw2effect();
  void shoesweffect();
  void pinkeffect();
  void shoesbeffect();
  void browneffect();

  // The exhaust fan.
  void showexhaust();
  void add_screwdrag();
  void open_nut1();
  void open_nut2();
  void open_nut3();
  void open_nut4();
  void nut1effect();
  void nut2effect();
  void nut3effect();
  void nut4effect();
  void front();
  void calltowel();
  void frontwapsi();
  void screwback();

  // The window, and the way out.
  void showwindow();
  void cleanwindow();
  void windowtowel();
  void shower();
  void showshower();
  void startpartical();
  void showmain();
  void next();

 private:
  void fit_bulb(int i);
  void bulb_effect(int i);
  void fit_tool(int i);
  void tool_effect(int i);
  void fit_chemical(int i);
  void chemical_effect(int i);
  void fit_clothes(int i);
  void clothes_effect(int i);
  void open_nut(int n);
  void nut_effect(int n);

  // The advert banner was hidden for the fan close-up and comes back when the close-up leaves.
  bool banner_back_ = false;
  // Attaches the pulsing hint, then the drag tool: how every item is offered.
  void offer(const char* item);
};
