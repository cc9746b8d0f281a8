// Draws an Engine's world onto an SDL_Renderer: a window's (hardware or software) or a software
// renderer on an SDL_Surface for headless screenshots.
//
// What is drawn: every active object whose `visible` flag is on, sorted by sorting order
// (sprite.order, tiled.order, text.order, emitter->order for its particles); ties go by creation
// order (Object::order), and within one object tiled sprite, sprite, particles, text.
// Everything lands inside the camera's letterboxed viewport; the rest of the window is a dark
// bar colour (#2b2233).
//
// Transform: see placement.h. Textures (SVG at the size drawn, PNG, text, run-time textures,
// the first frame of a scene, preload, eviction): see sprite_cache.h. A missing or broken image
// is skipped; a debug build (NDEBUG not defined) draws a magenta rectangle in its place.
//
// Text: text.size world units per em, centred on the object; a colour or alpha tween never
// re-renders it (the texture is white, tinted).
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
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/sdl/frame_diff.h"
#include "platform/sdl/placement.h"
#include "platform/sdl/raster_cache.h"
#include "platform/sdl/sprite_cache.h"

namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace sdl {

class Renderer {
 public:
  struct Stats {
    int draws = 0;       // textured quads drawn in the last frame
    int culled = 0;      // items off the viewport in the last frame
    int rasterised = 0;  // SVG rasterisations, PNG loads and text renders so far
    int evicted = 0;     // textures freed by eviction so far
    int background = 0;  // of the rasterisations, those made on the workers
    long redrawn = 0;    // pixels the last frame drawn redrew (with partial redraw, the changed parts)
  };
  using Quad = sdl::Quad;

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
  // The next draw_if_changed draws whatever it finds, whole (the window's content was lost:
  // exposed, restored, or the back buffer is undefined).
  void invalidate() { drawn_valid_ = canvas_valid_ = false; }
  // A window's renderer on a GPU: draw_if_changed keeps the picture in a texture of the output's
  // size and redraws there only the parts where quads changed (see frame_diff.h), clipped to
  // them, then copies the texture to the window. A small animation on a still room then costs
  // its own pixels and one copy, not a whole redraw. The pixels are those of a whole redraw where
  // drawing does not depend on the clip rectangle (a GPU's scissor; SDL's software renderer only
  // for flat colours). Off by default.
  void set_partial_redraw(bool on);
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
  void set_background_rasters(bool on) { sprites_.set_background_rasters(on); }

  // SVG rasters are read from and written to `cache` from now on; null: no disk cache (the
  // default, so headless runs and tests touch no disk unless they ask).
  void set_raster_cache(std::unique_ptr<RasterCache> cache) { sprites_.set_raster_cache(std::move(cache)); }
  RasterCache* raster_cache() const { return sprites_.raster_cache(); }
  // SVG rasters are also looked up in and kept in `memo` (which outlives this renderer); null:
  // none.
  void set_raster_memo(RasterMemo* memo) { sprites_.set_raster_memo(memo); }

  Stats stats() const;
  // The quads of the frame last drawn (or found like the last one), in drawing order.
  const std::vector<Quad>& quads() const { return shown_->quads; }
  // Textures held in the caches (images at every size, text, run-time textures).
  size_t cached_textures() const { return sprites_.cached_textures(); }
  SDL_Renderer* sdl() const { return sdl_; }

  // Rounds a pixel length up to the size an SVG is rasterised at (8 sizes per doubling).
  static int raster_size(float pixels) { return SpriteCache::raster_size(pixels); }

 private:
  using Tex = SpriteCache::Tex;

  // What a frame puts on screen, gathered before anything is drawn, so that a frame like the
  // last one drawn can be skipped.
  struct Frame {
    int out_w = 0, out_h = 0;
    SDL_Rect clip{};
    Uint8 bg_r = 0, bg_g = 0, bg_b = 0;
    uint64_t textures = 0;  // the cache's texture changes when gathered: one freed or rewritten since
    std::vector<Quad> quads;
    bool operator==(const Frame&) const = default;
  };
  // Runs the frame's work and gathers what it shows into frame_.
  void build(eng::Engine& engine);
  // Draws frame_ onto the SDL renderer's target: all of it, or only what lies in `region` (of
  // the view) over what is there.
  void issue(const SDL_Rect* region = nullptr);
  // Draws frame_ into the canvas, over the frame drawn there last where it can, and the canvas
  // onto the window; false when there is no canvas to draw into.
  bool issue_partial();

  // Not seen: wholly off the view (counted as culled) or fully transparent.
  bool is_hidden(const Placement& p, eng::Color c, float alpha_scale = 1);
  // Draws the part [lx0,lx1]x[ly0,ly1] (fractions of the placed rectangle, top-down, before
  // flips) from `src` of the texture.
  void draw_piece(SDL_Texture* t, const SDL_Rect& src, float lx0, float ly0, float lx1, float ly1, const Placement& p);
  void draw_whole(const Tex& t, const Placement& p) { draw_piece(t.tex, {0, 0, t.w, t.h}, 0, 0, 1, 1, p); }

  void draw_sprite(eng::Engine& e, const eng::Object& o);
  void draw_tiled(eng::Engine& e, const eng::Object& o);
  void draw_particles(eng::Engine& e, const eng::Object& o);
  void draw_text(eng::Engine& e, const eng::Object& o);

  bool set_mods(SDL_Texture* t, eng::Color c, float alpha_scale = 1);

  SDL_Renderer* sdl_;
  SpriteCache sprites_;
  Frame frame_, drawn_;  // the frame gathered now, the last one drawn by draw_if_changed
  const Frame* shown_ = &frame_;
  bool drawn_valid_ = false;
  bool partial_ = false;
  SDL_Texture* canvas_ = nullptr;  // with partial redraw: the picture, drawn_ once canvas_valid_
  bool canvas_valid_ = false;
  bool direct_ = true;  // the last frame drawn went straight to the window
  std::vector<SDL_Rect> regions_;
  SDL_Rect clip_{};
  float ppu_ = 1;
  std::string scene_;
  bool first_frame_ = true;
  bool preload_due_ = false;
  bool scene_starts_ = false;  // drawing a scene's first frame
  Stats stats_;                // draws and culled; the rest is the cache's
};

}  // namespace sdl
