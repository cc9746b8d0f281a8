// The yardstick for the game's start-up: the least an SDL2 game can do to show a frame.
// Opens a 1280x720 window with a renderer, clears, presents once and quits. In a web page
// (tools/web/bench.sh) it keeps the frame on the canvas and tells the page it is drawn.
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 250, 240, 220, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (Module.tidyFirstFrame) Module.tidyFirstFrame();
  });
  return 0;  // the runtime lives on with the canvas
#endif
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
