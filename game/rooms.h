// The rooms of the house, one row each, in the order the child opens them. The selection screen
// shows card "hN" and lock "lN" for room N and loads its scene once the loading bar is full;
// finishing a room saves the one it opens. A new room is a new row here, its folder in levels/,
// its scene and its art.
#pragma once
#include <span>
#include <string_view>

namespace eng {
class Engine;
class Prefs;
}  // namespace eng

namespace game {

struct Room {
  int number;         // its card's number on the selection screen and GameManager::lv: 1, 2, ...
  const char* scene;  // the scene its card loads
  const char* key;    // the saved key that opens it (PrefKeys); null: always open
  int next;           // the room that finishing this one opens; 0: none, the final scene follows
  // What the selection screen does for it, besides loading the scene, when the bar is full.
  const char* chosen_line;  // logged after "lvN"; null: nothing
  bool click;               // plays the "click" sound
};

// Every room, in order of number (1, 2, ... without a gap).
std::span<const Room> rooms();
// The room with that number, or null.
const Room* room(int number);
// The room played in that scene, or null.
const Room* room_in(std::string_view scene);

// Saves a room as open (its key, say PrefKeys::level3_saves, becomes 1); a value already
// written stays as it is.
void unlock_room(eng::Prefs& prefs, const char* key);
// The room played in `scene` is finished: saves the room it opens as open. A scene that is no
// room is an error line naming it; the last room opens nothing.
void unlock_next_room(eng::Engine& engine, std::string_view scene);
// Where a finished room's way out leads: the final scene after the last room, else (also for a
// scene that is no room) the selection screen.
const char* scene_after(std::string_view scene);

}  // namespace game
