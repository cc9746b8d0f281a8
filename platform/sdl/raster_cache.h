// A disk cache of rasterised SVG sprites: the exact pixels IMG_LoadSizedSVG_RW made from an SVG
// file's bytes at a raster width, read back on a later start instead of rasterising again
// (a full-screen background takes ~50 ms to rasterise, ~1 ms to read).
//
// - Key: a 128-bit hash of the SVG's bytes, their length, the raster width and SDL_image's version
//   (another rasteriser may draw other pixels). File: DIR/<hash>-<width>.raster, a fixed header
//   then the rows, tightly packed, in the surface's 32-bit pixel format, compressed with zstd at
//   its fastest level (flat art packs about tenfold; a full-screen background reads back in ~2 ms).
// - Written atomically: a temporary file of this process, then rename, so a reader sees a whole
//   file or none.
// - A file that is short, of another key or whose pixels do not match the header's checksum is
//   ignored; the next store replaces it.
// - Only the sizes in use stay: storing a size of an SVG removes its other sizes that this process
//   (through any RasterCache of the folder) has not read or stored (those of another window size), so a warm start
//   finds what it shows and the folder does not fill with sizes of old window sizes.
// - The folder is also kept under a total size: after a store, the files used longest ago go (a
//   hit refreshes a file's time) until the rest fit.
// - Thread-safe: sprites may be loaded and stored from worker threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace sdl {

// A raster in memory, owned: a surface of its own.
class Raster {
 public:
  Raster() = default;
  explicit Raster(SDL_Surface* s) : surface_(s) {}
  Raster(Raster&& o) noexcept { *this = std::move(o); }
  Raster& operator=(Raster&& o) noexcept;
  ~Raster() { reset(); }
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  SDL_Surface* get() const { return surface_; }
  explicit operator bool() const { return surface_ != nullptr; }
  void reset();

 private:
  friend class RasterCache;
  SDL_Surface* surface_ = nullptr;
};

class RasterCache {
 public:
  static constexpr uint64_t kDefaultMaxBytes = 32ull << 20;

  // `dir` is made when first stored into.
  explicit RasterCache(std::string dir, uint64_t max_bytes = kDefaultMaxBytes);

  // A folder of the same files, made at build time, read when this one has no file for a raster
  // (the first start after installing); never written to.
  void set_seed(std::string dir) { seed_ = std::move(dir); }

  // The raster stored for (svg, width), or an empty one (none, or an unusable file).
  Raster load(std::string_view svg, int width);
  // Keeps `s` as the raster of (svg, width); false if it cannot be written (the game goes on).
  bool store(std::string_view svg, int width, const SDL_Surface* s);

  const std::string& dir() const { return dir_; }
  // The file (svg, width) is kept in.
  std::string path_of(std::string_view svg, int width) const;

  struct Stats {
    int hits = 0, misses = 0, stores = 0, removed = 0;
    int seed_hits = 0;  // of the hits, those from the seed folder
  };
  Stats stats() const;

 private:
  void trim();
  void drop_other_sizes(std::string_view svg);
  static std::string name_prefix(std::string_view svg);

  Raster load_from(const std::string& dir, std::string_view svg, int width, bool seed);

  std::string dir_;
  std::string seed_;
  uint64_t max_bytes_;
  mutable std::mutex mu_;
  [[maybe_unused]] bool dir_made_ = false;  // (the page stores nothing)
  bool sized_ = false;                      // total_ counted from the folder
  uint64_t total_ = 0;                      // bytes in the folder, as far as this process knows
  Stats stats_;
};

// Rasters kept in memory for renderers made one after another in one process (each headless
// screenshot draws with a renderer of its own): the exact pixels a rasterisation made, handed out
// as copies, so a later renderer draws what it would have drawn had it rasterised. Thread-safe;
// it holds up to `max_bytes` of pixels, then starts afresh.
class RasterMemo {
 public:
  explicit RasterMemo(size_t max_bytes = 128u << 20) : max_bytes_(max_bytes) {}
  ~RasterMemo();
  RasterMemo(const RasterMemo&) = delete;
  RasterMemo& operator=(const RasterMemo&) = delete;

  // A copy of the raster kept for (svg, width), or an empty one.
  Raster load(std::string_view svg, int width);
  void store(std::string_view svg, int width, const SDL_Surface* s);
  // The process's own, for headless screenshots.
  static RasterMemo& process();

 private:
  void clear();
  std::mutex mu_;
  std::map<std::pair<std::string, int>, SDL_Surface*, std::less<>> kept_;
  size_t bytes_ = 0, max_bytes_;
};

}  // namespace sdl
