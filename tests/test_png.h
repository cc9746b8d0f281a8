// Small PNG pictures for tests of the picture download and the promotion popup.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {

// A PNG of w x h pixels of one colour, made with SDL2_image.
inline std::string make_png(int w, int h, uint8_t r = 20, uint8_t g = 120, uint8_t b = 220) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) throw std::runtime_error("could not make a test surface");
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  // ctest runs every test in a process of its own, all at once: each needs its own file.
  static int made = 0;
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("tidy_test_png_" + std::to_string(::getpid()) + "_" + std::to_string(++made) + ".png"))
                               .string();
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove(path);
  if (ss.str().size() < 33) throw std::runtime_error("could not make a test picture");
  return ss.str();
}

// A 2 x 2 PNG whose header claims w x h: the size cap must be checked before decoding.
inline std::string png_claiming(uint32_t w, uint32_t h) {
  std::string p = make_png(2, 2);
  for (int i = 0; i < 4; ++i) {
    p[16 + i] = static_cast<char>((w >> (24 - 8 * i)) & 0xFF);
    p[20 + i] = static_cast<char>((h >> (24 - 8 * i)) & 0xFF);
  }
  return p;
}

}  // namespace testing_support
