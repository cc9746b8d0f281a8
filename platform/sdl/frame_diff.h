// What changed between two frames of quads, as a few screen rectangles to redraw.
//
// Two frames' quad lists are compared as sequences: the quads both frames draw, in the same
// order (the longest such run, found from both ends and then one by one), leave a pixel that
// only they cover as it was. What either frame draws besides them is redrawn: the rectangles
// that bound those quads in the old frame and in the new, merged where they overlap. A renderer
// whose drawing does not depend on the clip rectangle (a GPU's scissor) then makes, clipped to
// those rectangles, exactly the picture a whole redraw makes.
#pragma once
#include <SDL2/SDL.h>

#include <vector>

namespace sdl {

// Exact comparison of SDL's rectangles and points (for a frame like the last one).
inline bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
inline bool operator==(const SDL_FRect& a, const SDL_FRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
inline bool operator==(const SDL_FPoint& a, const SDL_FPoint& b) { return a.x == b.x && a.y == b.y; }

// One textured quad of a frame, as SDL_RenderCopy(Ex)F takes it, with the texture's tint.
struct Quad {
  SDL_Texture* tex = nullptr;
  SDL_Rect src{};
  SDL_FRect dst{};
  double angle = 0;
  SDL_FPoint centre{};
  int flip = 0;
  bool turned = false;  // drawn with SDL_RenderCopyExF
  Uint8 r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Quad&) const = default;
};

// The pixels a quad may touch: the bounding box of its (turned) rectangle, grown by a pixel on
// each side and rounded out to whole pixels.
SDL_Rect quad_bounds(const Quad& q);
// Whether two rectangles share a pixel.
bool overlaps(const SDL_Rect& a, const SDL_Rect& b);

// The parts of `clip` to redraw so that a picture of `before` becomes one of `after`, both drawn
// clipped to `clip` over the same background: into `out`, a few rectangles within `clip` that do
// not overlap (none when the frames are the same). False when redrawing all of `clip` is the
// better choice (the parts would cover most of it).
bool changed_regions(const std::vector<Quad>& before, const std::vector<Quad>& after, const SDL_Rect& clip,
                     std::vector<SDL_Rect>& out);

}  // namespace sdl
