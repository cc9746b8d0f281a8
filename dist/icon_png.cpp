// Rasterises the game's icon into the PNG sizes of the desktop's icon theme, with the SVG
// rasteriser the game draws its sprites with (SDL_image), so the icon looks as the art does.
//   icon_png SVG SIZE OUT.png   (a square SIZE x SIZE picture, the drawing centred, aspect kept)
#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

int fail(const char* what, const char* detail) {
  std::fprintf(stderr, "icon_png: %s: %s\n", what, detail);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage", "icon_png SVG SIZE OUT.png");
  int size = 0;
  const char* s = argv[2];
  auto [end, ec] = std::from_chars(s, s + std::strlen(s), size);
  if (ec != std::errc() || *end != '\0' || size < 1 || size > 4096) return fail("SIZE must be 1 to 4096", s);

  SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
  if (!rw) return fail(argv[1], SDL_GetError());
  SDL_Surface* art = IMG_LoadSizedSVG_RW(rw, size, size);
  SDL_RWclose(rw);
  if (!art) return fail(argv[1], SDL_GetError());

  SDL_Surface* square = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!square) return fail("surface", SDL_GetError());
  SDL_FillRect(square, nullptr, SDL_MapRGBA(square->format, 0, 0, 0, 0));
  SDL_SetSurfaceBlendMode(art, SDL_BLENDMODE_NONE);
  SDL_Rect at{(size - art->w) / 2, (size - art->h) / 2, art->w, art->h};
  const bool ok = SDL_BlitSurface(art, nullptr, square, &at) == 0 && IMG_SavePNG(square, argv[3]) == 0;
  SDL_FreeSurface(art);
  SDL_FreeSurface(square);
  if (!ok) return fail(argv[3], SDL_GetError());
  return 0;
}
