/*
 * Draws an engine's world into an SDL surface in memory and, through the two free functions, saves
 * that picture as a PNG. The surface, SDL's software renderer on it and the Renderer above that
 * are built together on the first draw and again when the camera's screen size changes; otherwise
 * later draws reuse them.
 */
#include "platform/sdl/headless_render.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "platform/core/engine.h"
#include "platform/sdl/png_write.h"
#include "platform/sdl/raster_cache.h"
#include "platform/sdl/renderer.h"

namespace sdl {

SurfaceRenderer::SurfaceRenderer(std::string raster_cache, RasterMemo* memo)
    : raster_cache_(std::move(raster_cache)), memo_(memo) {}

SurfaceRenderer::~SurfaceRenderer() {
  renderer_.reset();  // its textures belong to the SDL renderer
  // The SDL renderer draws into surface_, so it goes first.
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

bool SurfaceRenderer::draw(eng::Engine& engine, std::string& error) {
  const int w = engine.camera().screen_w(), h = engine.camera().screen_h();
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    error = "screen size " + std::to_string(w) + "x" + std::to_string(h) + " cannot be drawn";
    return false;
  }
  if (!surface_ || surface_->w != w || surface_->h != h) {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    // Cleared at once, so that if the new surface cannot be made the destructor does not destroy
    // the old renderer again.
    sdl_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
      error = std::string("cannot make a surface to draw on: ") + SDL_GetError();
      return false;
    }
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
      error = std::string("cannot make a software renderer: ") + SDL_GetError();
      // Without its renderer the surface is dropped too: surface() then gives null and the next
      // draw() builds everything anew.
      SDL_FreeSurface(surface_);
      surface_ = nullptr;
      return false;
    }
    renderer_ = std::make_unique<Renderer>(sdl_);
    if (!raster_cache_.empty()) renderer_->set_raster_cache(std::make_unique<RasterCache>(raster_cache_));
    renderer_->set_raster_memo(memo_);
  }
  renderer_->draw(engine);
  SDL_RenderPresent(sdl_);  // the software renderer writes through to the surface
  return true;
}

bool render_to_png(eng::Engine& engine, const std::string& path, std::string& error) {
  SurfaceRenderer r({}, &RasterMemo::process());
  if (!r.draw(engine, error)) return false;
  return save_png(r.surface(), path, error);
}

// The surface belongs to r and is freed on return, so it is valid for the queue only during
// write().
bool render_to_png(eng::Engine& engine, const std::string& path, PngQueue& queue, std::string& error) {
  SurfaceRenderer r({}, &RasterMemo::process());
  if (!r.draw(engine, error)) return false;
  return queue.write(r.surface(), path, error);
}

}  // namespace sdl
