// The game state: one record per run of the game, made on its first use and kept by the
// engine until the run ends. It carries values from scene to scene (the chosen level, the
// first-visit advert flag, the promotion picture) and the small counters the level scripts and
// their drag tools share. Nothing in it is saved; saved progress is the preferences (see
// PrefKeys below). A new engine has a new record with the defaults below.
#pragma once
#include <string>

#include "platform/core/textures.h"

namespace eng {
class Engine;
class Services;
}  // namespace eng

class GameManager {
 public:
  // The run's record: made with the defaults on the first access, the same one ever after.
  static GameManager& Instance(eng::Engine& engine);

  eng::TextureId texture = 0;  // promotion picture from the promotion server, 0 = none
  std::string link;            // store link from the promotion server
  std::string boolyesno;       // promotion switch text; the popup shows only for "true"
  int currentaddnumber = 0;    // copy of "rateUsCheck"
  int lv = 0;                  // room chosen on the selection screen: its number (game/rooms.h)
  bool spunchcamod = false;
  bool spunchfloor = false;
  bool platebool = false;
  bool gcupbool = false;
  bool wcupbool = false;
  bool bcupbool = false;
  bool chamchabool = false;
  bool jugbool = false;
  float chair_count = 1.0f;
  float bottle_count = 1.0f;
  bool screwbool = false;
  bool boolnut1 = false;
  bool boolnut2 = false;
  bool boolnut3 = false;
  bool boolnut4 = false;
  float germcount = 8.0f;
  bool showQorvexAdCheck = true;

 private:
  friend class eng::Services;  // the only maker: one record per run
  GameManager() = default;
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;
};

// The preference keys of the whole game; every value is an integer, 0 when never written.
namespace PrefKeys {
inline constexpr const char* level2_saves = "level2_saves";
inline constexpr const char* level3_saves = "level3_saves";
inline constexpr const char* level4_saves = "level4_saves";
inline constexpr const char* rateUsCheck = "rateUsCheck";
inline constexpr const char* rated = "rated";
// 1 = music and effects on (also when never written), 0 = off: the main menu's sound switch.
inline constexpr const char* sound = "sound";
}  // namespace PrefKeys
