// The yardstick for the game's start-up: the least an SDL2 game can do to show a frame.
// Opens a 1280x720 window with a renderer, clears, presents once and quits. In a web page
// (tools/web/bench.sh) it keeps the frame on the canvas and tells the page it is drawn.
//
// With --sprite it also draws one picture, blended and filtered as the game draws its sprites:
// the least a game that shows anything does. A GL driver that compiles its shaders on first use
// (Mesa's llvmpipe) pays for one compile there, which a cleared frame never asks for.
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstring>
#include <vector>

namespace {

// A soft-edged disc, so that blending and filtering both have work to do.
SDL_Texture* make_sprite(SDL_Renderer* r) {
  constexpr int kSize = 256;
  std::vector<Uint32> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int dx = x - kSize / 2, dy = y - kSize / 2;
      const int d2 = dx * dx + dy * dy, r2 = (kSize / 2) * (kSize / 2);
      const Uint32 a = d2 >= r2 ? 0 : static_cast<Uint32>(255 - 255 * d2 / r2);
      pixels[static_cast<size_t>(y) * kSize + x] = a << 24 | 0x3080e0u;
    }
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
  if (!t || SDL_UpdateTexture(t, nullptr, pixels.data(), kSize * 4) != 0) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const bool sprite = argc > 1 && std::strcmp(argv[1], "--sprite") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 250, 240, 220, 255);
  SDL_RenderClear(r);
  if (sprite) {
    SDL_Texture* t = make_sprite(r);
    if (!t) return 1;
    const SDL_FRect at = {512.5f, 232.25f, 256.0f, 256.0f};
    SDL_RenderCopyF(r, t, nullptr, &at);
  }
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
