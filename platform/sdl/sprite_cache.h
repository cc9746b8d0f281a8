// The renderer's textures: SVG images at the sizes they are drawn, PNG images, text and run-time
// textures, made when first asked for and evicted when unused.
//
// - SVG is rasterised with IMG_LoadSizedSVG_RW at the size the sprite covers on screen, rounded
//   up to one of eight sizes per doubling, and cached per (image, size). A size that is only
//   passed through (a scale tween) is drawn from the nearest cached size; a new size is
//   rasterised only once a sprite has asked for it for a quarter of a second, or when there is
//   no size of that image at all. Nothing is rasterised every frame.
// - PNG is loaded once with IMG_Load.
// - The first frame of a scene makes only what it shows, all of it at once on worker threads: a
//   dry run of the frame (start_gathering .. finish_gathering) records what it would make.
//   What it does not show (asked for with `reserve`) keeps its place in the cache but is made at
//   the start of the next frame, so every frame from the second on is what it would be had
//   everything been made in the first. preload() makes the sprites of every other object in the
//   world (active or not), a few milliseconds a frame, so objects shown later do not stall one.
// - With background rasters (a window), a new size of an image that has one is rasterised on
//   worker threads while the nearest size stands in; finished rasters become textures at the
//   start of a frame, a few milliseconds' worth at most.
// - With a raster cache (set_raster_cache), SVG rasters are read from disk when an earlier run
//   made them, and written there when made (see raster_cache.h).
// - Sizes not used for 5 s are evicted when they were last used before the current scene began
//   or another size of the same image has been used since; text not drawn for 5 s and run-time
//   textures not drawn for 5 s (or released from the TextureStore) are evicted too.
// - A missing or broken image is reported once, naming the file, and handed out as null.
// - Text: DejaVu Sans (bold when asked) through SDL2_ttf, rendered white (coloured by texture
//   colour modulation), keyed by (text, pixel size, bold), lines centred.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/parts.h"
#include "platform/sdl/raster_cache.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {
class Engine;
class Log;
}  // namespace eng

namespace sdl {

struct TtfApi;

// The folder holding DejaVuSans.ttf: fonts/ beside the executable, then the build's fonts/,
// then the system's DejaVu folder.
std::string default_font_dir();

class SpriteCache {
 public:
  // A texture handed out: owned by the cache, valid for the frame it was handed out in.
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    double last_used = 0;
    int size = 0;           // the cache key it was made for
    bool deferred = false;  // not made yet: put off for something hidden
  };
  struct Counts {
    int rasterised = 0;  // SVG rasterisations, PNG loads and text renders so far
    int evicted = 0;     // textures freed by eviction so far
    int background = 0;  // of the rasterisations, those made on the workers
  };

  // `font_dir` holds DejaVuSans.ttf and DejaVuSans-Bold.ttf; empty: default_font_dir().
  SpriteCache(SDL_Renderer* sdl, std::string font_dir);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // Starts a frame at the engine's real time: makes what the last frame put off and takes up to a
  // few milliseconds of finished background rasters.
  void begin_frame(eng::Engine& e);
  // A new scene's first frame is being drawn now.
  void scene_started();
  // Evicts what went unused, checked once a second.
  void evict_due();
  // Forgets what a dry run made but did not use.
  void end_frame() { made_.clear(); }

  // From now on, makes are only recorded and every pick hands out null.
  void start_gathering() { gathering_ = true; }
  // Ends the dry run: makes everything recorded, in parallel.
  void finish_gathering();
  bool gathering() const { return gathering_; }

  // The texture of `image` for a rectangle of w x h pixels; null for a missing image (reported
  // once). `force` makes the right size at once. `reserve`: for an item not shown this frame
  // (the first of a scene): what it would make is made at the start of the next frame instead.
  const Tex* image_texture(eng::Log& log, const std::string& root, const std::string& image, float w, float h,
                           bool force, bool reserve = false);
  // Width over height of `image` (1 for a missing one); loads it when first asked.
  float image_aspect(eng::Log& log, const std::string& root, const std::string& image);
  // White text at `px` pixels an em; null when the font cannot be used.
  const Tex* text_texture(eng::Log& log, const std::string& text, int px, bool bold, bool reserve = false);
  // The texture of the engine's run-time texture `id`, uploaded when its version changed.
  const Tex* runtime_texture(eng::Engine& e, eng::TextureId id);
  const Tex& magenta();
  const Tex& white();  // for the view's background

  // See Renderer::preload.
  bool preload(eng::Engine& engine, double budget);

  // See Renderer.
  void set_background_rasters(bool on);
  void set_raster_cache(std::unique_ptr<RasterCache> cache) { cache_ = std::move(cache); }
  RasterCache* raster_cache() const { return cache_.get(); }
  void set_raster_memo(RasterMemo* memo) { memo_ = memo; }

  const Counts& counts() const { return counts_; }
  // Textures held (images at every size, text, run-time textures).
  size_t cached_textures() const;
  // Textures freed or rewritten so far (a freed one's address may come back).
  uint64_t texture_changes() const { return tex_changes_; }

  // Rounds a pixel length up to the size an SVG is rasterised at (8 sizes per doubling).
  static int raster_size(float pixels);

 private:
  // One image or one text string at the sizes made so far, and the sizes asked for but not made.
  struct Sized {
    std::map<int, Tex> sizes;
    std::map<int, std::pair<double, double>> wanted;  // size -> first and last time asked
    std::set<int> pending;                            // sizes being made on the workers
  };
  struct Image {
    bool loaded = false;
    bool broken = false;
    bool png = false;
    std::string svg;   // file bytes, kept to rasterise new sizes
    float aspect = 1;  // width / height
    Tex png_tex;
    Sized svg_sizes;
  };
  // An SVG raster made off the main thread, waiting for its texture.
  struct Made {
    Raster raster;
    std::string error;  // why there is none
  };
  struct RuntimeTex {
    Tex t;
    uint32_t version = 0;
  };

  Tex make_svg(eng::Log& log, const std::string& root, const std::string& image, Image& img, int width);
  Image* image_entry(eng::Log& log, const std::string& root, const std::string& image);
  Tex make_text(eng::Log& log, const std::string& text, int size, bool bold);
  void make_solid(Tex& t, int side, Uint8 r, Uint8 g, Uint8 b);  // one opaque colour
  void make_deferred(eng::Engine& e);
  // Picks the entry of `set` to draw for size `want`: it, or one up to `max_ratio` times larger,
  // or else the nearest while `make` is not yet called (see the header comment). With
  // `reserve`, a size to make is only entered and handed to `defer`.
  // `later(size)` hands a make to the workers (true) when they are on.
  template <class Make, class Defer, class Later>
  const Tex* pick(Sized& set, int want, float max_ratio, bool force, bool reserve, Make make, Defer defer, Later later);
  // Whether `want` has been asked for long enough (kWantedFor) to be made; counts the asking.
  bool asked_long_enough(Sized& set, int want);
  // Turns rasters the workers finished into textures, within a few milliseconds.
  void take_background_rasters(eng::Log& log, const std::string& root);
  // The raster of `svg` at `width`: from the disk cache, else rasterised (and cached). Safe on
  // any thread. Null with `error` on failure.
  Raster rasterise(const std::string& svg, int width, std::string& error) const;
  // Rasterises the requests gathered from a dry run of the frame, in parallel.
  void make_gathered();
  TTF_Font* font(eng::Log& log, bool bold);
  void evict(double now);
  void free_tex(Tex& t);

  SDL_Renderer* sdl_;
  uint64_t tex_changes_ = 0;
  std::string font_dir_;
  const TtfApi* ttf_ = nullptr;  // SDL_ttf, opened with the first text
  bool ttf_tried_ = false;
  bool ttf_ok_ = false;
  TTF_Font* fonts_[2] = {nullptr, nullptr};
  bool font_failed_[2] = {false, false};
  std::unordered_map<std::string, Image> images_;
  std::unordered_map<std::string, Sized> texts_;
  std::unordered_map<eng::TextureId, RuntimeTex> runtime_;
  Tex magenta_, white_;
  double now_ = 0;
  double scene_started_ = 0;
  double last_evict_ = 0;
  // A dry run of the frame (the first of a scene) collects the SVG rasters it would make, so they
  // are made in parallel before the real run draws.
  bool gathering_ = false;
  struct Request {
    std::string image;
    const std::string* svg;
    int width;
    Made made;
  };
  std::vector<Request> requests_;
  std::map<std::pair<std::string, int>, Made> made_;
  // Makes put off on a scene's first frame for what it did not show: an image or text at a size.
  struct Deferred {
    bool text;
    std::string key;  // the image, or the text
    int size;
    bool bold;
  };
  std::vector<Deferred> deferred_;
  std::unique_ptr<RasterCache> cache_;
  RasterMemo* memo_ = nullptr;
  struct Workers;
  std::unique_ptr<Workers> workers_;  // background rasters; null: made on the spot
  Counts counts_;
};

}  // namespace sdl
