// Draws an Engine's world onto an SDL_Renderer: a window's (hardware or software) or a software
// renderer on an SDL_Surface for headless screenshots.
//
// What is drawn: every active object whose `visible` flag is on, sorted by sorting order
// (sprite.order, tiled.order, text.order, emitter->order for its particles); ties go by creation
// order (Object::order), and within one object tiled sprite, sprite, particles, text.
// Everything lands inside the camera's letterboxed viewport; the rest of the window is a dark
// bar colour (#2b2233).
//
// Transform: the world position is the pivot; the object's world rotation and scale give the
// sprite's on-screen axes. A mirrored transform (negative scale, a y or x turn of 180) flips the
// image about its pivot; rotation is the turn of the image's x axis on screen.
//
// Images:
// - SVG is rasterised with IMG_LoadSizedSVG_RW at the size the sprite covers on screen, rounded
//   up to one of eight sizes per doubling, and cached per (image, size). A size that is only
//   passed through (a scale tween) is drawn from the nearest cached size; a new size is
//   rasterised only once a sprite has asked for it for a quarter of a second, or when there is
//   no size of that image at all. Nothing is rasterised every frame.
// - PNG is loaded once with IMG_Load.
// - The first frame of a scene makes only what it shows, all of it at once on worker threads.
//   What it does not show (wholly outside the view, or fully transparent) keeps its place in the
//   caches but is made at the start of the second frame, so every frame from the second on is
//   what it would be had everything been made in the first. Then the sprites of every other
//   object in the world (active or not) follow a few milliseconds a frame, so objects shown
//   later do not stall a frame.
// - With a raster cache (set_raster_cache), SVG rasters are read from disk when an earlier run
//   made them, and written there when made (see raster_cache.h).
// - Sizes not used for 5 s are evicted when they were last used before the current scene began
//   or another size of the same image has been used since; text not drawn for 5 s and run-time
//   textures not drawn for 5 s (or released from the TextureStore) are evicted too.
// - A missing or broken image is reported once, naming the file, and skipped; a debug build
//   (NDEBUG not defined) draws a magenta rectangle in its place.
//
// Text: DejaVu Sans (bold when asked) through SDL2_ttf, text.size world units per em, centred on
// the object, lines centred. Text is rendered white and coloured by texture colour modulation,
// so its cache key is (text, pixel size, bold): a colour or alpha tween never re-renders it.
//
// Material texture offset: an object whose `material` is set shifts its sprite's texture by
// world().material_offsets[material], in fractions of the texture (u right, v up, as a texture
// offset does), wrapping around; the image is drawn in up to four pieces.
//
// Tiled sprite: its image at the size of one tile, repeated over `size`, the pattern centred on
// the object; edge tiles are cut.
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

#include "platform/core/math.h"
#include "platform/core/parts.h"
#include "platform/sdl/raster_cache.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {
class Engine;
class Object;
class Log;
}  // namespace eng

namespace sdl {

struct TtfApi;

// Exact comparison of SDL's rectangles and points (for a frame like the last one).
inline bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
inline bool operator==(const SDL_FRect& a, const SDL_FRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
inline bool operator==(const SDL_FPoint& a, const SDL_FPoint& b) { return a.x == b.x && a.y == b.y; }

// The folder holding DejaVuSans.ttf: fonts/ beside the executable, then the build's fonts/,
// then the system's DejaVu folder.
std::string default_font_dir();

class Renderer {
 public:
  struct Stats {
    int draws = 0;       // textured quads drawn in the last frame
    int culled = 0;      // items off the viewport in the last frame
    int rasterised = 0;  // SVG rasterisations, PNG loads and text renders so far
    int evicted = 0;     // textures freed by eviction so far
    int background = 0;  // of the rasterisations, those made on the workers
  };

  // `font_dir` holds DejaVuSans.ttf and DejaVuSans-Bold.ttf; empty means the build's fonts/
  // folder, then the system's DejaVu folder.
  explicit Renderer(SDL_Renderer* sdl, std::string font_dir = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the screen and draws the engine's world. The camera's screen size must be the
  // renderer's output size.
  void draw(eng::Engine& engine);
  // The same, but leaves the back buffer alone and returns false when the frame would be the
  // one drawn last time (the same quads from the same textures with the same tints, the same
  // view): a still screen then costs no drawing and no present. Everything else a frame does
  // (caches, preload, eviction) still runs.
  bool draw_if_changed(eng::Engine& engine);
  // The next draw_if_changed draws whatever it finds (the window's content was lost: exposed,
  // restored, or the back buffer is undefined).
  void invalidate() { drawn_valid_ = false; }
  // Rasterises the sprites of every object in the world, hidden ones too, so that a panel that
  // opens later does not stall its frame. With a budget (seconds) it stops once the budget is
  // spent and returns false; calling it again goes on where it is needed. draw() runs it a
  // little each frame from the second frame of a scene on: the first frame of a scene makes
  // only what it shows, so the game's first picture is up as early as it can be.
  bool preload(eng::Engine& engine, double budget = -1);

  // A window's renderer: a new size of an image that already has one (a resize, a sprite that
  // settled at another size) is rasterised on worker threads while the nearest size stands in,
  // and up to a few milliseconds a frame of finished rasters become textures; a sprite drawn from
  // a larger size than its own asks for its own size too. Off (the default, and headless): made
  // on the spot, so every frame is what the same frame was on any earlier run.
  void set_background_rasters(bool on);

  // SVG rasters are read from and written to `cache` from now on; null: no disk cache (the
  // default, so headless runs and tests touch no disk unless they ask).
  void set_raster_cache(std::unique_ptr<RasterCache> cache);
  RasterCache* raster_cache() const { return cache_.get(); }
  // SVG rasters are also looked up in and kept in `memo` (which outlives this renderer); null:
  // none.
  void set_raster_memo(RasterMemo* memo) { memo_ = memo; }

  const Stats& stats() const { return stats_; }
  // Textures held in the caches (images at every size, text, run-time textures).
  size_t cached_textures() const;
  SDL_Renderer* sdl() const { return sdl_; }

  // Rounds a pixel length up to the size an SVG is rasterised at (8 sizes per doubling).
  static int raster_size(float pixels);

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    double last_used = 0;
    int size = 0;           // the cache key it was made for
    bool deferred = false;  // not made yet: put off for something hidden (see Deferred)
  };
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
  // Where an object's unit rectangle lands on screen.
  struct Placement {
    float px = 0, py = 0;            // screen pixel of the pivot
    float w = 0, h = 0;              // pixels
    float pivot_x = 0, pivot_y = 0;  // pixels from the rectangle's top-left, flips applied
    double angle = 0;                // SDL degrees, clockwise on screen
    bool flip_h = false, flip_v = false;
  };
  struct Axes {
    float sx = 0, sy = 0;  // world length of the object's unit x and y
    float angle = 0;       // world degrees, counter-clockwise
    bool mirrored = false;
  };

  // One textured quad of a frame, as SDL_RenderCopy(Ex)F takes it, with the texture's tint.
  struct Quad {
    SDL_Texture* tex = nullptr;
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_FPoint centre{};
    int flip = 0;
    bool turned = false;  // drawn with SDL_RenderCopyExF
    Uint8 r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Quad&) const = default;
  };
  // What a frame puts on screen, gathered before anything is drawn, so that a frame like the
  // last one drawn can be skipped.
  struct Frame {
    int out_w = 0, out_h = 0;
    SDL_Rect clip{};
    Uint8 bg_r = 0, bg_g = 0, bg_b = 0;
    uint64_t textures = 0;  // tex_changes_ when gathered: a texture freed or rewritten since
    std::vector<Quad> quads;
    bool operator==(const Frame&) const = default;
  };
  // Runs the frame's work and gathers what it shows into frame_.
  void build(eng::Engine& engine);
  // Draws frame_ onto the SDL renderer.
  void issue();

  static Axes axes_of(const eng::Object& o);
  Placement place(eng::Vec2 screen_pos, float w, float h, eng::Vec2 pivot, const Axes& ax, bool flip_x,
                  bool flip_y) const;
  bool beyond_reach(const Placement& p) const;
  bool off_view(const Placement& p) const;
  bool is_hidden(const Placement& p, eng::Color c, float alpha_scale = 1);
  // Draws the part [lx0,lx1]x[ly0,ly1] (fractions of the placed rectangle, top-down, before
  // flips) from `src` of the texture.
  void draw_piece(SDL_Texture* t, const SDL_Rect& src, float lx0, float ly0, float lx1, float ly1, const Placement& p);
  void draw_whole(const Tex& t, const Placement& p) { draw_piece(t.tex, {0, 0, t.w, t.h}, 0, 0, 1, 1, p); }

  void draw_sprite(eng::Engine& e, const eng::Object& o);
  void draw_tiled(eng::Engine& e, const eng::Object& o);
  void draw_particles(eng::Engine& e, const eng::Object& o);
  void draw_text(eng::Engine& e, const eng::Object& o);

  // The texture of `image` for a rectangle of w x h pixels; null for a missing image (reported
  // once). `force` makes the right size at once. `reserve`: for an item not shown this frame
  // (the first of a scene): what it would make is made at the start of the next frame instead.
  const Tex* image_texture(eng::Log& log, const std::string& root, const std::string& image, float w, float h,
                           bool force, bool reserve = false);
  Tex make_svg(eng::Log& log, const std::string& root, const std::string& image, Image& img, int width);
  Image* image_entry(eng::Log& log, const std::string& root, const std::string& image);
  const Tex* runtime_texture(eng::Engine& e, eng::TextureId id);
  const Tex* text_texture(eng::Log& log, const std::string& text, int px, bool bold, bool reserve = false);
  Tex make_text(eng::Log& log, const std::string& text, int size, bool bold);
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
  const Tex& magenta();
  const Tex& white();  // for the view's background
  bool set_mods(SDL_Texture* t, eng::Color c, float alpha_scale = 1);
  TTF_Font* font(eng::Log& log, bool bold);
  void evict(double now);
  void free_tex(Tex& t);

  SDL_Renderer* sdl_;
  Frame frame_, drawn_;  // the frame gathered now, the last one drawn by draw_if_changed
  bool drawn_valid_ = false;
  uint64_t tex_changes_ = 0;  // textures freed or rewritten so far (a freed one's address may come back)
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
  SDL_Rect clip_{};
  float ppu_ = 1;
  double now_ = 0;
  double scene_started_ = 0;
  double last_evict_ = 0;
  std::string scene_;
  bool first_frame_ = true;
  bool preload_due_ = false;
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
  bool scene_starts_ = false;  // drawing a scene's first frame
  std::unique_ptr<RasterCache> cache_;
  RasterMemo* memo_ = nullptr;
  struct Workers;
  std::unique_ptr<Workers> workers_;  // background rasters; null: made on the spot
  Stats stats_;
};

}  // namespace sdl
