// The command line of tidyhome.
//
//   tidyhome [--headless] [--play FILE] [--scene NAME] [--scene-dir DIR] [--data-dir DIR]
//            [--offline] [--seed N] [--fps N] [--frames N] [--screenshot FILE] [--window WxH]
//            [--fullscreen] [--promo-url URL] [--ads-fill P] [--ads-latency S]
//            [--monkey SECONDS] [--autoplay] [--record FILE] [--contact-sheet DIR] [--check-content]
//            [--help] [--version]
//
// A value follows its flag as the next argument or after "=" (--fps=30). A flag given twice
// keeps the last value, except --scene-dir, which adds a folder each time.
//
// Defaults and their reasons:
// - A window of 1280x720 (headless: a virtual screen of that size, or --window's).
// - Preferences in SDL's per-user pref path (TidyHome/tidyhome) in a window. Headless without
//   --data-dir keeps them in memory only, so a test run never touches a player's progress.
// - 60 frames per second; headless and play-script runs use seed 1, a window a seed from the
//   clock (so two games differ) unless --seed.
// - The first scene is "main menu" unless --scene.
// - --monkey SECONDS plays randomly instead of a player (app/monkey_run.h); --record FILE writes
//   the session as a play script (platform/qa/recorder.h). A recorded session runs at the fixed
//   frame step, in a window too, so that --play replays the same frames.
// - --autoplay plays as a child who follows the hints until a room is finished
//   (platform/qa/autoplay.h); the rooms are the scenes of the room table (game/rooms.h). It
//   exits 0 when the room was finished, 1 with where it got stuck.
// - Scenes are found by name in <root>/scenes/<name>.json (the data root below). Each --scene-dir folder is
//   searched first (test fixtures: --scene-dir tests/fixtures/scenes), and a name with a path
//   relative to the root also works (scene tests/fixtures/scenes/engine_fixture), which is how
//   play scripts reach fixtures without extra flags.
//
// - The game's data is found as app/data_folders.h says: $TIDY_ROOT, the installed share/tidyhome
//   beside the executable's folder, or the source folder of a developer's build.
//
// Exit codes: 0 success (every expectation held); 1 an expectation failed, a scene would not
// load, content was broken or a file could not be written; 2 a bad command line or play script.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::string play;  // play-script file
  std::string scene = "main menu";
  std::vector<std::string> scene_dirs;
  std::string data_dir;  // empty: the default for the mode
  bool offline = false;
  std::optional<uint64_t> seed;
  int fps = 60;
  std::optional<uint64_t> frames;  // quit after this many frames
  std::string screenshot;          // PNG of the last frame drawn, written at exit
  int window_w = 1280, window_h = 720;
  bool fullscreen = false;
  std::string promo_url;
  double ads_fill = 1;
  double ads_latency = 0.5;
  std::optional<double> monkey;  // seconds of random play (app/monkey_run.h)
  bool autoplay = false;         // play by the hints until a room is finished (platform/qa/autoplay.h)
  std::string record;            // play-script file the session is written to
  std::string contact_sheet;     // a folder of sprites to lay out on one sheet
  std::string raster_seed;       // a folder to rasterise the first scene's first frame into
  bool check_content = false;
  bool help = false;
  bool version = false;

  double frame_step() const { return 1.0 / fps; }
  // The seed the run uses: --seed, else 1 headless or with a play script, else from the clock.
  uint64_t effective_seed() const;
};

// Parses argv; false with a one-line `error` naming the flag and what was wrong.
bool parse_options(int argc, const char* const* argv, Options& out, std::string& error);

// The usage line, the full help text of --help, and the line of --version.
const char* usage_line();
std::string help_text();
std::string version_line();

}  // namespace app
