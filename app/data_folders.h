// Where the game finds its data (scenes/, assets/) and keeps a player's files.
//
// The data root is the first of:
//   1. $TIDY_ROOT, when set and not empty (an override for development and tests);
//   2. <folder of the executable>/../share/tidyhome, when it holds scenes/ (an installed game:
//      /usr/games/tidyhome or /usr/bin/tidyhome next to /usr/share/tidyhome; a copied tree too);
//   3. the source folder the build was made from, when the executable is the one in its build
//      folder (a developer's build/tidyhome).
// A copied or installed executable never falls back to the source folder baked into the build.
#pragma once
#include <string>

#include "app/options.h"

namespace app {

// The data root; empty with `error` naming where it looked when none holds scenes/.
std::string find_data_root(std::string& error);

// The folder of the window's SVG raster cache: inside --data-dir when one is given (a test's or
// a portable folder keeps everything together), else in the per-user cache folder
// (platform/core/user_dirs.h). Empty when there is none to be had: the game runs without the cache.
std::string raster_cache_dir(const Options& opt);

// The read-only raster cache made at build time (tidyhome --raster-seed): raster-seed/ beside the
// executable, else in the data root; empty when there is none.
std::string raster_seed_dir();

}  // namespace app
