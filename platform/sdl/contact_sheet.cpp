/*
 * Rasterises the .svg files of one folder onto a single PNG grid of labelled cells. The paths are
 * gathered and sorted first, since their count fixes the size of the sheet; each file then gets a
 * checkerboard, its picture and two lines of text, drawn onto the same surface. Fonts are
 * optional: without SDL_ttf or the font files the sheet is still written, only unlabelled. A file
 * that fails to rasterise does not stop the run.
 */
#include "platform/sdl/contact_sheet.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/sdl/lib_loader.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/svg_size.h"

namespace sdl {

namespace {

// In pixels. The 176 box leaves 12 free at each side of a 200 cell. It starts 6 below the cell's
// top, so the second text line starts at 6 + 176 + 22 = 204 and has 24 of the 228 left.
constexpr int kCellW = 200, kCellH = 228, kBox = 176, kPad = 12, kHeader = 44;

void checkerboard(SDL_Surface* s, const SDL_Rect& r) {
  const Uint32 a = SDL_MapRGBA(s->format, 0xee, 0xee, 0xee, 255), b = SDL_MapRGBA(s->format, 0xcc, 0xcc, 0xcc, 255);
  for (int y = 0; y < r.h; y += 8)
    for (int x = 0; x < r.w; x += 8) {
      SDL_Rect q{r.x + x, r.y + y, std::min(8, r.w - x), std::min(8, r.h - y)};
      // x and y step by 8, so (x + y) / 8 is column plus row, and its parity alternates the
      // shades.
      SDL_FillRect(s, &q, ((x + y) / 8) % 2 ? b : a);
    }
}

// Draws `text` centred on x, top at y; clipped to max_w.
void label(SDL_Surface* dst, TTF_Font* f, const std::string& text, int cx, int y, int max_w, SDL_Color c) {
  // The font is null whenever the SDL_ttf table is, so this test also guards the ttf_api() call
  // below.
  if (!f || text.empty()) return;
  SDL_Surface* t = ttf_api()->TTF_RenderUTF8_Blended(f, text.c_str(), c);
  if (!t) return;
  // Text that is too wide loses the same amount at both ends: 300 pixels in a max_w of 192 are
  // copied from 54 on.
  SDL_Rect src{std::max(0, (t->w - max_w) / 2), 0, std::min(t->w, max_w), t->h};
  SDL_Rect at{cx - src.w / 2, y, src.w, src.h};
  SDL_BlitSurface(t, &src, dst, &at);
  SDL_FreeSurface(t);
}

std::string units(float v) {
  char buf[32];
  // Two significant digits: 250 SVG units give 2.5, and 1234 give 12.
  std::snprintf(buf, sizeof buf, "%.2g", static_cast<double>(v) / 100.0);
  return buf;
}

}  // namespace

bool contact_sheet(const std::string& sprites_dir, const std::string& png_path, std::string& error) {
  error.clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  // A failure to open or step through the folder ends the loop through ec instead of throwing. The
  // extension test is case-sensitive.
  for (fs::directory_iterator it(sprites_dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".svg") files.push_back(it->path());
  if (ec) {
    error = "cannot read the folder " + sprites_dir + ": " + ec.message();
    return false;
  }
  if (files.empty()) {
    error = "no SVG files in " + sprites_dir;
    return false;
  }
  // Directory order is unspecified; sorting gives each sprite a predictable cell.
  std::sort(files.begin(), files.end());

  const int n = static_cast<int>(files.size());
  // Rows round up: 10 files make 8 columns and (10 + 7) / 8 = 2 rows. The list is not empty here,
  // so cols cannot be 0.
  const int cols = std::min(n, 8), rows = (n + cols - 1) / cols;
  SDL_Surface* sheet =
      SDL_CreateRGBSurfaceWithFormat(0, cols * kCellW, kHeader + rows * kCellH, 32, SDL_PIXELFORMAT_RGBA32);
  if (!sheet) {
    error = std::string("cannot make the sheet: ") + SDL_GetError();
    return false;
  }
  SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0xfa, 0xf0, 0xdc, 255));

  const TtfApi* fonts = ttf_api();
  const bool ttf = fonts && fonts->TTF_Init() == 0;
  const std::string font_dir = default_font_dir();
  TTF_Font* name_font = ttf ? fonts->TTF_OpenFont((font_dir + "/DejaVuSans.ttf").c_str(), 13) : nullptr;
  TTF_Font* title_font = ttf ? fonts->TTF_OpenFont((font_dir + "/DejaVuSans-Bold.ttf").c_str(), 18) : nullptr;
  const SDL_Color ink{0x3d, 0x30, 0x47, 255}, red{0xc0, 0x10, 0x10, 255}, grey{0x70, 0x68, 0x78, 255};
  label(sheet, title_font, sprites_dir + "  (" + std::to_string(n) + " sprites)", sheet->w / 2, 12, sheet->w - 20, ink);

  std::string failed;
  for (int i = 0; i < n; ++i) {
    const int cx = (i % cols) * kCellW, cy = kHeader + (i / cols) * kCellH;
    const SDL_Rect box{cx + (kCellW - kBox) / 2, cy + kPad / 2, kBox, kBox};
    checkerboard(sheet, box);
    const std::string name = files[static_cast<size_t>(i)].filename().string();
    std::ifstream in(files[static_cast<size_t>(i)], std::ios::binary);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    float w = 0, h = 0;
    const bool sized = svg_size(svg, w, h);
    SDL_Surface* img = nullptr;
    if (!svg.empty()) {
      // The stream reads straight from svg, which must outlive it, and IMG_LoadSizedSVG_RW leaves
      // closing it to the caller.
      SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
      img = rw ? IMG_LoadSizedSVG_RW(rw, kBox, kBox) : nullptr;  // fits the box, aspect kept
      if (rw) SDL_RWclose(rw);
    }
    if (img) {
      SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
      SDL_Rect at{box.x + (kBox - img->w) / 2, box.y + (kBox - img->h) / 2, img->w, img->h};
      SDL_BlitSurface(img, nullptr, sheet, &at);
      SDL_FreeSurface(img);
    } else {
      SDL_FillRect(sheet, &box, SDL_MapRGBA(sheet->format, 255, 0, 255, 255));
      failed += (failed.empty() ? "" : ", ") + name;
    }
    label(sheet, name_font, name, cx + kCellW / 2, box.y + kBox + 4, kCellW - 8, img ? ink : red);
    label(sheet, name_font, sized ? units(w) + " x " + units(h) + " units" : "no size", cx + kCellW / 2,
          box.y + kBox + 22, kCellW - 8, grey);
  }
  // Fonts have to be closed before TTF_Quit shuts the library down.
  if (name_font) fonts->TTF_CloseFont(name_font);
  if (title_font) fonts->TTF_CloseFont(title_font);
  if (ttf) fonts->TTF_Quit();

  const bool ok = IMG_SavePNG(sheet, png_path.c_str()) == 0;
  SDL_FreeSurface(sheet);
  if (!ok) {
    error = "cannot write " + png_path + ": " + IMG_GetError();
    return false;
  }
  if (!failed.empty()) error = "these sprites did not rasterise: " + failed;
  return true;
}

}  // namespace sdl
