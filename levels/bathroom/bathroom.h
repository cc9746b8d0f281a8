// The bathroom, level 3 (scene "scene1"): the script on "bathroom" that runs the whole level as a
// chain of steps.
//
// Spray the seven germs off the commode; tap the spray bottle, scrub the commode with the sponge
// until its dirt has gone into foam, rinse the foam with the hand shower; tap the spray again,
// scrub the two dirty floor patches into foam, rinse them with the floor shower; tap the broken
// mirror, tap its four shards into the bin, and a new mirror comes; the next button unlocks the
// store room and returns to the selection screen. Each step changes scene objects (found by name
// when it runs) and hands over to the next by a tween's completion, a delayed call, a button tap
// or a press, or a call from the drag tool `DragBrush1` or a trigger component.
//
// The script keeps almost nothing of its own: progress is in the scene (which objects carry a
// drag tool, which buttons are enabled, where things stand) and in the game state's germ count
// and sponge flags. It counts only the mirror's shards.
#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"

class bathroom : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "bathroom";
  static void reflect(eng::Reflect<bathroom>& r);

  int glasscount = 0;  // shards of the broken mirror taken away so far

  void start() override;

  // The commode: germs, scrub, rinse.
  void showcmd();
  void arrow();
  void spraydrag();
  void showbrush();
  void showspray();
  void showarrow();
  void adding_drag();
  void spraybtn();
  void startspray();
  void seedhaspray();
  void camoddustarrow();
  void dust();
  void adding_drag2();
  void startpartical();
  void shower();

  // The floor: scrub, rinse.
  void showdust();
  void adding_drag1();
  void floorshower();
  void floorshower_drag();
  void startpartical2();
  void showeroutside();

  // The mirror, and the way out.
  void mirrorarrow();
  void showmirror();
  void removeglass(int n);
  void shownewglass();
  void levelcomplete();
  void nextlevel();
  void dustarrow();

 private:
  // Every move and turn of this level: world coordinates, z kept, easeInBounce, no loop; `then`
  // is called on this script when it completes.
  // until_taken: a tool flying in stops where the child takes it (Tweens::bring_in).
  void move(const char* name, float x, float y, float time, float delay = 0, const char* then = nullptr,
            bool until_taken = false);
  void turn(const char* name, float z, float time, const char* then = nullptr);

  unsigned shards_gone_ = 0;  // bit n-1 set: shard n has been taken away
};
