// The six dirty dishes of the washing up, shared by the level script (which puts each one away
// and offers the next) and the drag tool (which washes and rubs them).
#pragma once
#include <string_view>

#include "game/GameManager.h"
#include "levels/kitchen/kitchen.h"

namespace kitchen_level {

struct DirtyDish {
  std::string_view dish;         // the dish, a child of the washing close-up
  const char* mud;               // its mud sprite, a child of the dish
  bool GameManager::*wash_flag;  // up while the dish is in the sink and may be rubbed
  float wash_fade;               // mud alpha taken away per frame held in the sink
  void (kitchen::*put_away)();   // the step that puts it away when it is clean
  const char* next;              // the dish offered after it; null after the last
  int order, mud_order;          // sorting orders on the counter (released)
};

// In the order they are washed.
inline constexpr DirtyDish kDirtyDishes[] = {
    {"mplate", "mud_plate", &GameManager::platebool, 0.002f, &kitchen::awayplate, "mchamcha", 9, 10},
    {"mchamcha", "mud", &GameManager::chamchabool, 0.003f, &kitchen::awaychamcha, "mg_cup", 9, 10},
    {"mg_cup", "mud_g", &GameManager::gcupbool, 0.003f, &kitchen::awaygcup, "mw_cup", 9, 10},
    {"mw_cup", "mud_w", &GameManager::wcupbool, 0.003f, &kitchen::awaywcup, "mb_cup", 9, 10},
    {"mb_cup", "mud_b", &GameManager::bcupbool, 0.003f, &kitchen::awaybcup, "mb_jug", 9, 10},
    {"mb_jug", "mud_jug", &GameManager::jugbool, 0.003f, &kitchen::awayjug, nullptr, 10, 11},
};

// The order in which the sponge looks at the wash flags (only one is ever up at a time).
inline constexpr int kRubOrder[] = {0, 1, 3, 2, 4, 5};

inline const DirtyDish* dirty_dish(std::string_view name) {
  for (const DirtyDish& d : kDirtyDishes)
    if (d.dish == name) return &d;
  return nullptr;
}

}  // namespace kitchen_level
