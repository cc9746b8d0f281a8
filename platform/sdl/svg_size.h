// The size an SVG document declares: its root element's viewBox, else its width and height.
#pragma once
#include <cstddef>
#include <string>

namespace sdl {

// True with the size in SVG user units (the game's art has 100 per world unit).
bool svg_size(const std::string& svg, float& width, float& height);

}  // namespace sdl

namespace sdl {

// What the game will rasterise: SVG sprites larger or busier than this are refused with a
// reason instead of stalling the window (the rasteriser's time grows with the shapes drawn).
struct SvgBudget {
  size_t max_bytes = 1 << 20;
  size_t max_shapes = 20000;  // path, rect, circle, ellipse, line, polyline and polygon elements
};

// Empty when `svg` is within the budget, else why not ("25000 shapes, more than 20000").
std::string svg_over_budget(const std::string& svg, const SvgBudget& budget = {});

// Empty when `svg` is a whole document: its root is <svg>, every element opened is closed and
// nothing but comments follows the root. Else what is wrong (a truncated file, for one).
std::string svg_incomplete(const std::string& svg);

}  // namespace sdl
