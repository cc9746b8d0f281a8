#include <cstdio>

#include "app/content_tools.h"
#include "platform/sdl/contact_sheet.h"

namespace app {

int contact_sheet(const Options& opt) {
  const std::string out = opt.screenshot.empty() ? "contact_sheet.png" : opt.screenshot;
  std::string error;
  if (!sdl::contact_sheet(opt.contact_sheet, out, error)) {
    std::fprintf(stderr, "tidyhome: contact sheet of %s: %s\n", opt.contact_sheet.c_str(), error.c_str());
    return 1;
  }
  std::printf("contact sheet of %s written to %s\n", opt.contact_sheet.c_str(), out.c_str());
  if (!error.empty()) {
    // The sheet shows them in magenta; the exit code says so too.
    std::fprintf(stderr, "tidyhome: some sprites did not rasterise: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace app
