#include "platform/sdl/png_write.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <SDL2/SDL_image.h>
#else
#include <png.h>
#endif

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace sdl {

#ifdef __EMSCRIPTEN__
// The page has no libpng of its own: SDL_image's writer.
bool save_png(const SDL_Surface* s, const std::string& path, std::string& error) {
  if (IMG_SavePNG(const_cast<SDL_Surface*>(s), path.c_str()) == 0) return true;
  error = "cannot write " + path + ": " + IMG_GetError();
  return false;
}
#else
namespace {

struct Writer {
  std::FILE* f = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string why;
  ~Writer() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (f) std::fclose(f);
  }
};

void on_error(png_structp png, png_const_charp msg) {
  static_cast<Writer*>(png_get_error_ptr(png))->why = msg;
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// Everything that may longjmp, with no C++ object of its own to unwind.
bool write_rows(Writer& w, const SDL_Surface* rgba) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, w.f);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(rgba->w), static_cast<png_uint_32>(rgba->h), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(w.png, 1);
  png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(w.png, w.info);
  const auto* px = static_cast<const png_byte*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y)
    png_write_row(w.png, px + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch));
  png_write_end(w.png, w.info);
  return true;
}

}  // namespace

bool save_png(const SDL_Surface* s, const std::string& path, std::string& error) {
  if (!s || s->w < 1 || s->h < 1) {
    error = "nothing to write";
    return false;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(s), SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) {
    error = std::string("cannot convert the picture: ") + SDL_GetError();
    return false;
  }
  const std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
  bool ok = false;
  {
    Writer w;
    w.f = std::fopen(temp.c_str(), "wb");
    if (!w.f) {
      error = "cannot write " + path;
    } else {
      w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, on_error, on_warning);
      w.info = w.png ? png_create_info_struct(w.png) : nullptr;
      ok = w.info && SDL_LockSurface(rgba) == 0 && write_rows(w, rgba);
      if (!ok) error = "cannot write " + path + (w.why.empty() ? std::string() : ": " + w.why);
      if (std::fflush(w.f) != 0) {
        ok = false;
        error = "cannot write " + path;
      }
      SDL_UnlockSurface(rgba);
    }
  }
  SDL_FreeSurface(rgba);
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = "cannot write " + path;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

#endif

}  // namespace sdl
