// Where an object's rectangle lands on screen, and whether any of it is seen.
//
// The world position is the pivot; the object's world rotation and scale give the sprite's
// on-screen axes. A mirrored transform (negative scale, a y or x turn of 180) flips the image
// about its pivot; rotation is the turn of the image's x axis on screen.
#pragma once
#include <SDL2/SDL.h>

#include "platform/core/math.h"

namespace eng {
class Object;
}

namespace sdl {

// The on-screen axes of an object's transform.
struct Axes {
  float sx = 0, sy = 0;  // world length of the object's unit x and y
  float angle = 0;       // world degrees, counter-clockwise
  bool mirrored = false;
};

// Where a rectangle lands on screen.
struct Placement {
  float px = 0, py = 0;            // screen pixel of the pivot
  float w = 0, h = 0;              // pixels
  float pivot_x = 0, pivot_y = 0;  // pixels from the rectangle's top-left, flips applied
  double angle = 0;                // SDL degrees, clockwise on screen
  bool flip_h = false, flip_v = false;
};

// The axes of `o`'s world rotation and scale.
Axes axes_of(const eng::Object& o);
// A w x h pixel rectangle with its pivot (fractions, y up) at `screen_pos`, turned and mirrored
// by `ax`, flipped on top of that by `flip_x` / `flip_y`.
Placement place(eng::Vec2 screen_pos, float w, float h, eng::Vec2 pivot, const Axes& ax, bool flip_x, bool flip_y);
// So far off `clip` (a circle of the rectangle's diagonal round the pivot) that nothing is made
// for it.
bool beyond_reach(const Placement& p, const SDL_Rect& clip);
// Off `clip`: the turned rectangle's bounding box misses it (by more than linear filtering
// reaches).
bool off_view(const Placement& p, const SDL_Rect& clip);

}  // namespace sdl
