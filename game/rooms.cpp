/*
 * Answers questions about the order of the rooms from one constant table, searched by number or by
 * scene. Unlocking and the way out both find the finished room by its scene and then follow its
 * next number to another row.
 */
#include "game/rooms.h"

#include <string>

#include "game/GameManager.h"
#include "platform/core/engine.h"

namespace game {
namespace {

// clang-format off
constexpr Room kRooms[] = {
  // number, scene,     key,                    next, chosen_line, click
  {1,        "bedroom", nullptr,                2,    "test1",     false},
  {2,        "kitchen", PrefKeys::level2_saves, 3,    nullptr,     true},
  {3,        "scene1",  PrefKeys::level3_saves, 4,    "3",         true},
  {4,        "store",   PrefKeys::level4_saves, 0,    "4",         true},
};
// clang-format on

}  // namespace

std::span<const Room> rooms() { return kRooms; }

const Room* room(int number) {
  for (const Room& r : kRooms)
    if (r.number == number) return &r;
  return nullptr;
}

const Room* room_in(std::string_view scene) {
  for (const Room& r : kRooms)
    if (scene == r.scene) return &r;
  return nullptr;
}

void unlock_room(eng::Prefs& prefs, const char* key) {
  if (prefs.get_int(key) == 0) prefs.set_int(key, 1);
}

void unlock_next_room(eng::Engine& engine, std::string_view scene) {
  const Room* done = room_in(scene);
  if (!done) {
    engine.log().error("unlock_next_room: \"" + std::string(scene) + "\" is no room of the house (game/rooms.cpp)");
    return;
  }
  // From "scene1" next is 4, so level4_saves is written; from "store" next is 0, which matches no
  // row, and nothing is written.
  if (const Room* next = room(done->next); next && next->key) unlock_room(engine.prefs(), next->key);
}

const char* scene_after(std::string_view scene) {
  const Room* done = room_in(scene);
  // The || binds tighter than the ?:, so an unknown scene and a room with a successor both give
  // "selection".
  return !done || room(done->next) ? "selection" : "finalscene";
}

}  // namespace game
