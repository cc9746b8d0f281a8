#include "app/web_loop.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <utility>

namespace app {
namespace {

std::function<bool()>* g_frame = nullptr;

void tick() {
  if ((*g_frame)()) return;
  emscripten_cancel_main_loop();
  EM_ASM({
    if (Module.tidyGameEnded) Module.tidyGameEnded();
  });
}

}  // namespace

// The browser's back button (the page calls this on popstate): the back key, down and up.
extern "C" EMSCRIPTEN_KEEPALIVE void tidy_back_key() {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    ev.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&ev);
  }
}

int web_main_loop(std::function<bool()> frame) {
  g_frame = new std::function<bool()>(std::move(frame));  // lives as long as the page
  // The first frame is drawn: the page notes when (start-up benchmarks, tests).
  EM_ASM({
    if (Module.tidyFirstFrame) Module.tidyFirstFrame();
  });
  // 0 frames a second: the browser's animation frames, which stop while the tab is hidden.
  emscripten_set_main_loop(tick, 0, 0);
  return 0;
}

}  // namespace app
#endif
