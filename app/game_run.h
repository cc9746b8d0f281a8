// One run of the game from the command line: the engine built from the options, the first
// scene, then a play script or the free-running loop, and the exit code.
#pragma once
#include <string>

#include "app/options.h"
#include "platform/core/engine.h"

namespace app {

// The engine's configuration for these options; false with `error` when the game's data is not found
// or the data folder given with --data-dir cannot be made. `warning` tells why a player's saves
// are kept in memory (app/save_folder.h), or is left empty.
bool engine_config(const Options& opt, eng::EngineConfig& cfg, std::string& error, std::string* warning = nullptr);

// Runs the game (headless or in a window) and returns the process exit code.
int run_game(const Options& opt);

}  // namespace app
