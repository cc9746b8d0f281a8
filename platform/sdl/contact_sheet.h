// A contact sheet of sprites: every SVG of a folder rasterised with SDL2_image (as the game
// draws them) on one PNG grid, each over a checkerboard (to show transparency) with its file
// name and its size in world units (100 SVG units per world unit) beneath. Files that do not
// rasterise get a magenta cell and a red name.
#pragma once
#include <string>

namespace sdl {

// Writes the sheet of `sprites_dir` to `png_path`. False with a reason when the folder has no
// SVG or the PNG cannot be written; when true, `error` lists the files that failed (or is empty).
bool contact_sheet(const std::string& sprites_dir, const std::string& png_path, std::string& error);

}  // namespace sdl
