// tidyhome: parse the command line, then run the game, a content check or a contact sheet.
#include <cstdio>
#include <string>

#include "app/content_tools.h"
#include "app/data_folders.h"
#include "app/game_run.h"
#include "app/options.h"

// Turns the command line into one action and its exit code. Options that do not parse end with 2,
// and the version and help answer before any game data is looked for. The modes are tested in
// order, so if several are set the first one wins and the game runs only when none is.
int main(int argc, char** argv) {
  app::Options opt;
  std::string error;
  if (!app::parse_options(argc, argv, opt, error)) {
    std::fprintf(stderr, "tidyhome: %s\n%s\n", error.c_str(), app::usage_line());
    return 2;
  }
  if (opt.version) {
    std::printf("%s\n", app::version_line().c_str());
    return 0;
  }
  if (opt.help) {
    std::fputs(app::help_text().c_str(), stdout);
    return 0;
  }
  if (opt.check_content) {
    const std::string root = app::find_data_root(error);
    if (root.empty()) {
      std::fprintf(stderr, "tidyhome: %s\n", error.c_str());
      return 1;
    }
    return app::check_content(root);
  }
  if (!opt.contact_sheet.empty()) return app::contact_sheet(opt);
  if (!opt.raster_seed.empty()) return app::raster_seed(opt);
  return app::run_game(opt);
}
