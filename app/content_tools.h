// The content tools of the command line: --check-content and --contact-sheet.
#pragma once
#include <string>
#include <vector>

#include "app/options.h"

namespace app {

// Loads every scene in <root>/scenes (parse, validation, objects and behaviours, and one frame)
// and checks every asset under <root>/assets: each PNG decodes; each SVG is a whole document,
// within the rasteriser's budget (platform/sdl/svg_size.h) and rasterised once at its declared
// size within 200 ms; each sound has a readable length. Prints every error found and a
// summary; 0 when there is none, else 1.
int check_content(const std::string& root);

// The faults check_content finds, one line each (for tests).
std::vector<std::string> content_errors(const std::string& root);

// Lays out every sprite of a folder on one sheet and writes it to --screenshot or
// contact_sheet.png; 0 when written, else 1 with the reason.
int contact_sheet(const Options& opt);

// --raster-seed DIR: rasterises what the first frame of --scene shows at the common window sizes
// into DIR, a raster cache folder shipped beside the executable (a build step), so that the first
// start after installing finds them as a warm start does; 0 when written, else 1 with the reason.
int raster_seed(const Options& opt);

}  // namespace app
