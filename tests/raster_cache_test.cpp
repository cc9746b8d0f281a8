// The disk cache of SVG rasters: what is stored comes back pixel for pixel, other keys miss,
// damaged files are ignored and replaced, the folder keeps under its size cap, and a renderer
// given a cache draws the same picture from it as from the rasteriser.
#include "platform/sdl/raster_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdl/headless_render.h"
#include "platform/sdl/renderer.h"

namespace {

namespace fs = std::filesystem;

const std::string kRoot = TIDY_SOURCE_DIR "/tests/fixtures/render";

// A folder of this test process's own, removed at the end.
struct TempDir {
  std::string path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tidy_raster_cache_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string svg_of(const char* fill, int w = 60, int h = 40) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\"><rect x=\"5\" y=\"5\" width=\"" +
         std::to_string(w - 10) + "\" height=\"" + std::to_string(h - 10) + "\" rx=\"6\" fill=\"" + fill +
         "\" fill-opacity=\"0.7\"/></svg>";
}

SDL_Surface* rasterise(const std::string& svg, int width) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, 0);
  SDL_RWclose(rw);
  return s;
}

bool same_pixels(const SDL_Surface* a, const SDL_Surface* b) {
  if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
  for (int y = 0; y < a->h; ++y)
    if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                    static_cast<const char*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 4) != 0)
      return false;
  return true;
}

std::vector<fs::path> files_in(const std::string& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
  return out;
}

TEST(RasterCache, WhatIsStoredComesBackPixelForPixel) {
  TempDir dir;
  sdl::RasterCache cache(dir.path + "/cache");
  const std::string svg = svg_of("#3080e0");
  EXPECT_FALSE(cache.load(svg, 90));  // nothing yet, and no folder
  SDL_Surface* made = rasterise(svg, 90);
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(cache.store(svg, 90, made));
  sdl::Raster back = cache.load(svg, 90);
  ASSERT_TRUE(back);
  EXPECT_TRUE(same_pixels(made, back.get()));
  EXPECT_EQ(back.get()->w, 90);
  EXPECT_EQ(cache.stats().hits, 1);
  EXPECT_EQ(cache.stats().misses, 1);
  EXPECT_EQ(cache.stats().stores, 1);
  // One file, no temporary left behind.
  const auto files = files_in(dir.path + "/cache");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".raster");
  SDL_FreeSurface(made);
}

TEST(RasterCache, AnotherWidthOrOtherBytesMiss) {
  TempDir dir;
  sdl::RasterCache cache(dir.path);
  const std::string svg = svg_of("#20a040");
  SDL_Surface* made = rasterise(svg, 64);
  ASSERT_TRUE(cache.store(svg, 64, made));
  EXPECT_FALSE(cache.load(svg, 70));
  std::string edited = svg;
  edited[edited.find("#20a040") + 1] = '3';  // one byte of the file changed
  EXPECT_FALSE(cache.load(edited, 64));
  EXPECT_NE(cache.path_of(svg, 64), cache.path_of(edited, 64));
  EXPECT_NE(cache.path_of(svg, 64), cache.path_of(svg, 70));
  EXPECT_EQ(cache.stats().hits, 0);
  SDL_FreeSurface(made);
}

TEST(RasterCache, DamagedFilesAreIgnoredAndReplaced) {
  TempDir dir;
  sdl::RasterCache cache(dir.path);
  const std::string svg = svg_of("#e04010");
  SDL_Surface* made = rasterise(svg, 80);
  const std::string path = cache.path_of(svg, 80);
  auto bytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  auto write = [&](const std::string& b) { std::ofstream(path, std::ios::binary | std::ios::trunc) << b; };
  ASSERT_TRUE(cache.store(svg, 80, made));
  const std::string good = bytes();
  ASSERT_GT(good.size(), 64u + 80u * 4u);

  struct Damage {
    const char* what;
    std::string file;
  };
  std::string flipped = good;
  flipped[flipped.size() / 2 + 40] ^= 0x10;  // one pixel byte
  std::string header = good;
  header[44] ^= 0x01;  // the stored width of the surface
  const Damage damages[] = {
      {"a pixel changed", flipped},
      {"cut short", good.substr(0, good.size() - 7)},
      {"only part of the header", good.substr(0, 20)},
      {"empty", ""},
      {"a header field changed", header},
      {"longer than its pixels", good + "xyz"},
      {"not a raster file", std::string(good.size(), 'A')},
  };
  for (const Damage& d : damages) {
    write(d.file);
    EXPECT_FALSE(cache.load(svg, 80)) << d.what;
    // The next store replaces it, and it reads back again.
    ASSERT_TRUE(cache.store(svg, 80, made)) << d.what;
    EXPECT_EQ(bytes(), good) << d.what;
    sdl::Raster back = cache.load(svg, 80);
    ASSERT_TRUE(back) << d.what;
    EXPECT_TRUE(same_pixels(made, back.get())) << d.what;
  }
  SDL_FreeSurface(made);
}

TEST(RasterCache, TheFolderKeepsUnderItsCapDroppingWhatWasUsedLongestAgo) {
  TempDir dir;
  const std::string svgs[] = {svg_of("#101010"), svg_of("#202020"), svg_of("#303030"), svg_of("#404040")};
  SDL_Surface* made = rasterise(svgs[0], 100);
  ASSERT_NE(made, nullptr);
  // Each file is 64 header bytes and the compressed pixels, about the same for each flat colour:
  // room for three.
  uint64_t file = 0;
  {
    TempDir probe;
    sdl::RasterCache c(probe.path);
    for (const std::string& svg : svgs) {
      ASSERT_TRUE(c.store(svg, 100, made));
      file = std::max<uint64_t>(file, fs::file_size(c.path_of(svg, 100)));
    }
  }
  sdl::RasterCache cache(dir.path, file * 3 + file / 2);
  // A leftover temporary file of a crashed run goes too.
  const std::string stale = dir.path + "/0123-100.raster.99999.0.tmp";
  std::ofstream(stale) << "partial";
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));

  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(cache.store(svgs[i], 100, made));
    fs::last_write_time(cache.path_of(svgs[i], 100), now - std::chrono::seconds(30 - 10 * i));
  }
  EXPECT_FALSE(fs::exists(stale));
  // The oldest is used again: it stays, the one used longest ago goes instead.
  ASSERT_TRUE(cache.load(svgs[0], 100));
  ASSERT_TRUE(cache.store(svgs[3], 100, made));
  EXPECT_TRUE(fs::exists(cache.path_of(svgs[0], 100)));
  EXPECT_FALSE(fs::exists(cache.path_of(svgs[1], 100)));
  EXPECT_TRUE(fs::exists(cache.path_of(svgs[2], 100)));
  EXPECT_TRUE(fs::exists(cache.path_of(svgs[3], 100)));
  uint64_t total = 0;
  for (const fs::path& p : files_in(dir.path)) total += fs::file_size(p);
  EXPECT_LE(total, file * 3 + file / 2);
  EXPECT_EQ(cache.stats().removed, 2);  // the stale temporary and the oldest raster
  SDL_FreeSurface(made);
}

TEST(RasterCache, AFolderThatCannotBeMadeOnlyMeansNoCache) {
  TempDir dir;
  const std::string blocker = dir.path + "/file";
  std::ofstream(blocker) << "x";
  sdl::RasterCache cache(blocker + "/cache");
  const std::string svg = svg_of("#808080");
  SDL_Surface* made = rasterise(svg, 50);
  EXPECT_FALSE(cache.store(svg, 50, made));
  EXPECT_FALSE(cache.load(svg, 50));
  SDL_FreeSurface(made);
}

// --- the renderer with a cache ---

struct Scene {
  eng::Engine engine{eng::EngineConfig{kRoot, "", {}, 1, true}};
  sdl::SurfaceRenderer out;
  explicit Scene(std::string cache = {}) : out(std::move(cache)) {
    engine.log().set_stdout(false);
    engine.camera().set_screen(640, 360);
    engine.camera().background = {1, 1, 1, 1};
    const char* images[] = {"halves.svg", "top_bottom.svg", "white.svg"};
    for (int i = 0; i < 3; ++i) {
      eng::Object& o = engine.create("s" + std::to_string(i));
      o.set_local_position({-2.0f + 2.0f * static_cast<float>(i), 0.3f * static_cast<float>(i), 0});
      eng::Sprite s;
      s.image = images[i];
      s.size = {1.8f, 1.2f};
      s.color = {1, 0.5f, 1, i == 2 ? 0.6f : 1.0f};
      o.sprite = s;
    }
  }
  void frame() {
    engine.frame(1.0 / 60);
    std::string error;
    ASSERT_TRUE(out.draw(engine, error)) << error;
  }
};

TEST(RasterCache, ARendererDrawsTheSamePictureFromTheCache) {
  TempDir dir;
  Scene plain;
  plain.frame();
  EXPECT_EQ(plain.out.renderer()->raster_cache(), nullptr);  // headless: no disk cache unless asked

  Scene first(dir.path);
  first.frame();
  ASSERT_NE(first.out.renderer()->raster_cache(), nullptr);
  EXPECT_EQ(first.out.renderer()->raster_cache()->stats().stores, 3);
  EXPECT_EQ(files_in(dir.path).size(), 3u);

  Scene second(dir.path);
  second.frame();
  EXPECT_EQ(second.out.renderer()->raster_cache()->stats().hits, 3);
  EXPECT_EQ(second.out.renderer()->raster_cache()->stats().stores, 0);
  EXPECT_EQ(second.out.renderer()->stats().rasterised, 3);
  EXPECT_TRUE(same_pixels(plain.out.surface(), first.out.surface()));
  EXPECT_TRUE(same_pixels(plain.out.surface(), second.out.surface()));
}

}  // namespace

// Files are compressed: flat art takes a small part of its raw size, and reads back exactly.
TEST(RasterCache, FilesAreCompressed) {
  TempDir dir;
  const std::string svg = svg_of("#a05030", 300, 200);
  SDL_Surface* made = rasterise(svg, 600);
  ASSERT_NE(made, nullptr);
  sdl::RasterCache cache(dir.path);
  ASSERT_TRUE(cache.store(svg, 600, made));
  const uint64_t raw = static_cast<uint64_t>(made->w) * static_cast<uint64_t>(made->h) * 4;
  EXPECT_LT(fs::file_size(cache.path_of(svg, 600)), raw / 10);
  sdl::Raster back = cache.load(svg, 600);
  ASSERT_TRUE(back);
  EXPECT_TRUE(same_pixels(made, back.get()));
  SDL_FreeSurface(made);
}

// Storing a size drops the other sizes of that SVG that this run has not used (those of another
// window size); sizes this run read or stored, and other SVGs, stay.
TEST(RasterCache, OnlyTheSizesInUseStay) {
  struct Case {
    const char* what;
    bool read_100_first;  // the new run uses the old 100 px size too
    bool keeps_100;
  } cases[] = {
      {"a new window size: the old sizes go", false, false},
      {"an old size still in use stays", true, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string svg = svg_of("#304050"), other = svg_of("#605040");
    SDL_Surface* made = rasterise(svg, 100);
    ASSERT_NE(made, nullptr);
    // An earlier run of the game: a process of its own, since a process remembers what it used.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      sdl::RasterCache earlier(dir.path);
      const bool ok = earlier.store(svg, 100, made) && earlier.store(svg, 120, made) && earlier.store(other, 100, made);
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
    for (int w : {100, 120}) ASSERT_TRUE(fs::exists(sdl::RasterCache(dir.path).path_of(svg, w)));
    sdl::RasterCache now(dir.path);
    if (c.read_100_first) {
      ASSERT_TRUE(now.load(svg, 100)) << c.what;
    }
    ASSERT_TRUE(now.store(svg, 140, made));
    EXPECT_EQ(fs::exists(now.path_of(svg, 100)), c.keeps_100) << c.what;
    EXPECT_FALSE(fs::exists(now.path_of(svg, 120))) << c.what;
    EXPECT_TRUE(fs::exists(now.path_of(svg, 140))) << c.what;
    EXPECT_TRUE(fs::exists(now.path_of(other, 100))) << c.what;
    // Within one run every size stored stays.
    ASSERT_TRUE(now.store(svg, 160, made));
    EXPECT_TRUE(fs::exists(now.path_of(svg, 140))) << c.what;
    SDL_FreeSurface(made);
  }
}

// A seed folder (made at build time) is read when the cache has no file, and never written to.
TEST(RasterCache, TheSeedIsReadWhenTheCacheHasNothingAndNeverWritten) {
  TempDir seed, dir;
  const std::string svg = svg_of("#556677");
  SDL_Surface* made = rasterise(svg, 100);
  ASSERT_NE(made, nullptr);
  {
    sdl::RasterCache build_step(seed.path);
    ASSERT_TRUE(build_step.store(svg, 100, made));
  }
  const auto seeded = files_in(seed.path);
  sdl::RasterCache cache(dir.path);
  cache.set_seed(seed.path);
  sdl::Raster back = cache.load(svg, 100);
  ASSERT_TRUE(back);
  EXPECT_TRUE(same_pixels(made, back.get()));
  EXPECT_EQ(cache.stats().seed_hits, 1);
  EXPECT_FALSE(cache.load(svg, 120));  // a size the seed does not have
  // Another size stored: the seed's file stays, as the seed is not the cache's own folder.
  ASSERT_TRUE(cache.store(svg, 120, made));
  EXPECT_EQ(files_in(seed.path), seeded);
  EXPECT_EQ(cache.stats().misses, 1);
  SDL_FreeSurface(made);
}
