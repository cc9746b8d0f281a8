// Headless screenshots: the engine's current world drawn by the same Renderer as the window,
// with SDL's software renderer on an SDL_Surface of the camera's screen size.
#pragma once
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace eng {
class Engine;
}

namespace sdl {

class Renderer;
class RasterMemo;
class PngQueue;

// Draws frames into a surface. Keeping one alive keeps its image caches between frames.
class SurfaceRenderer {
 public:
  // `raster_cache`: the folder of a disk cache of SVG rasters; empty (the default): none.
  // `memo`: rasters kept in memory across renderers (see RasterMemo); null: none.
  explicit SurfaceRenderer(std::string raster_cache = {}, RasterMemo* memo = nullptr);
  ~SurfaceRenderer();
  SurfaceRenderer(const SurfaceRenderer&) = delete;
  SurfaceRenderer& operator=(const SurfaceRenderer&) = delete;

  // Draws the engine's world at the camera's screen size; false with a reason.
  bool draw(eng::Engine& engine, std::string& error);
  // The last frame drawn (RGBA32), or null.
  SDL_Surface* surface() const { return surface_; }
  Renderer* renderer() const { return renderer_.get(); }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::string raster_cache_;
  RasterMemo* memo_;
};

// Draws the engine's current world and writes it to `path` as a PNG; false with a reason.
// Fits eng::HeadlessBackend::set_renderer. Each call draws with a new renderer, as the first
// frame of a fresh start would; the rasters of earlier calls come from RasterMemo::process(),
// and the PNG is written at zlib's fastest level (png_write.h), so a script's screenshots are
// cheap.
bool render_to_png(eng::Engine& engine, const std::string& path, std::string& error);
// The same picture, its PNG encoded and written by `queue` on its worker while the caller goes on
// (the headless game's screenshots; PngQueue::finish says whether every file was written).
bool render_to_png(eng::Engine& engine, const std::string& path, PngQueue& queue, std::string& error);

}  // namespace sdl
