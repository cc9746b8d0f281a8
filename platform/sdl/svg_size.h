// The size an SVG document declares: its root element's viewBox, else its width and height.
#pragma once
#include <string>

namespace sdl {

// True with the size in SVG user units (the game's art has 100 per world unit).
bool svg_size(const std::string& svg, float& width, float& height);

}  // namespace sdl
