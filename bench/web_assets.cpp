// What the web page would download if it shipped pre-rasterised sprites instead of SVG, and what
// each costs to turn into pixels (tools/web/bench.sh prints it beside the page's own figures).
//
//   web_assets SCREEN_W SCREEN_H
//
// Every room's full play script and the demo run headless while a software renderer draws every
// sixth frame into a raster cache (emptied after every frame, so its size limit drops nothing);
// the renderer also rasterises every object in the world at its
// size from a scene's second frame on. The cache then holds every sprite at every size the game
// draws at that screen size: the set a pre-rasterised build would ship. Each raster is encoded as
// PNG (SDL2_image) and, when libwebp is there, as lossless and lossy (quality 90) WebP, then
// gzipped (zlib level 9); a PNG atlas compresses like its parts, so the sums stand for atlases.
// The SVG side is the gzipped SVG files those rasters came from, and the time to rasterise them
// against the time to decode the PNGs.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <zlib.h>
#ifdef TIDY_HAVE_WEBP
#include <webp/encode.h>
#endif

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/qa/play_runner.h"
#include "platform/qa/play_script.h"
#include "platform/qa/test_ads.h"
#include "platform/sdl/headless_render.h"
#include "platform/sdl/raster_cache.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t gzipped(const void* data, size_t n) {
  uLongf out = compressBound(static_cast<uLong>(n));
  std::vector<Bytef> buf(out);
  if (compress2(buf.data(), &out, static_cast<const Bytef*>(data), static_cast<uLong>(n), 9) != Z_OK) return n;
  return out + 18 - 6;  // gzip's header and trailer instead of zlib's
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// What the play scripts ask of the ads SDK, answered by the test-mode one.
class Ads : public eng::PlayAds {
 public:
  explicit Ads(eng::TestAds& ads) : ads_(ads) {}
  bool close_fullscreen(std::string& error) override { return ads_.close_fullscreen(error); }
  std::optional<bool> banner_shown() override { return ads_.banner_shown(); }

 private:
  eng::TestAds& ads_;
};

// Moves every raster out of the cache folder into `kept`, so the cache never reaches its size
// limit and drops some (a raster made again replaces its copy).
void keep_rasters(const std::string& cache, const std::string& kept) {
  std::error_code ec;
  fs::create_directories(kept, ec);
  for (const auto& e : fs::directory_iterator(cache, ec))
    if (e.path().extension() == ".raster") fs::rename(e.path(), fs::path(kept) / e.path().filename(), ec);
}

// Plays `script` from `scene` with a software renderer on a `w` x `h` screen drawing every sixth
// frame into a raster cache in `cache`; every raster drawn ends up in `kept`.
void gather(const std::string& scene, const std::string& script, int w, int h, const std::string& cache,
            const std::string& kept) {
  eng::PlayParseResult parsed = eng::load_play_script(script);
  if (!parsed.ok()) {
    std::fprintf(stderr, "web_assets: %s\n", parsed.error.c_str());
    return;
  }
  std::erase_if(parsed.script->commands, [](const eng::PlayCommand& c) { return c.op == eng::PlayOp::Screenshot; });
  eng::Engine engine({TIDY_SOURCE_DIR, "", {TIDY_SOURCE_DIR}, 1, true});
  engine.log().set_stdout(false);
  eng::HeadlessBackend backend(1.0 / 60, w, h);
  engine.set_backend(&backend);
  eng::TestAds ads(engine);
  Ads play_ads(ads);
  sdl::SurfaceRenderer renderer(cache);
  std::string err;
  if (!engine.load_scene_now(scene, err)) {
    std::fprintf(stderr, "web_assets: %s\n", err.c_str());
    return;
  }
  uint64_t n = 0;
  auto frame = [&] {
    backend.step(engine);
    if (n++ % 6 != 0) return;
    if (!renderer.draw(engine, err)) std::fprintf(stderr, "web_assets: %s\n", err.c_str());
    keep_rasters(cache, kept);
  };
  frame();
  eng::PlayRunner runner(engine, std::move(*parsed.script), 1.0 / 60, &play_ads);
  runner.run_frame = frame;
  runner.print_line = [](const std::string&) {};
  const eng::PlayOutcome out = runner.run();
  if (!out.passed) std::fprintf(stderr, "web_assets: %s (rasters gathered up to there)\n", out.failure.c_str());
  engine.set_backend(nullptr);
}

struct Sizes {
  size_t rasters = 0, raw = 0, png = 0, webp_lossless = 0, webp_lossy = 0;
  double png_decode_ms = 0, svg_raster_ms = 0;
};

size_t png_bytes(SDL_Surface* s, std::string& bytes) {
  const fs::path tmp = fs::temp_directory_path() / ("web_assets_" + std::to_string(getpid()) + ".png");
  if (IMG_SavePNG(s, tmp.string().c_str()) != 0) return 0;
  bytes = read_file(tmp);
  fs::remove(tmp);
  return bytes.size();
}

Sizes measure(const std::string& cache, const std::map<std::string, std::string>& svg_of_raster) {
  Sizes z;
  for (const auto& e : fs::directory_iterator(cache)) {
    if (e.path().extension() != ".raster") continue;
    const std::string file = read_file(e.path());
    if (file.size() < 64) continue;
    int32_t width, w, h;
    uint32_t format;
    std::memcpy(&width, file.data() + 40, 4);
    std::memcpy(&w, file.data() + 44, 4);
    std::memcpy(&h, file.data() + 48, 4);
    std::memcpy(&format, file.data() + 52, 4);
    if (w <= 0 || h <= 0 || file.size() < 64 + static_cast<size_t>(w) * h * 4) continue;
    void* pixels = const_cast<char*>(file.data() + 64);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, format);
    if (!s) continue;
    ++z.rasters;
    z.raw += static_cast<size_t>(w) * h * 4;
    std::string png;
    if (png_bytes(s, png)) {
      z.png += gzipped(png.data(), png.size());
      const auto t0 = Clock::now();
      SDL_Surface* back = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
      z.png_decode_ms += ms_since(t0);
      SDL_FreeSurface(back);
    }
#ifdef TIDY_HAVE_WEBP
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba) {
      uint8_t* out = nullptr;
      auto* px = static_cast<const uint8_t*>(rgba->pixels);
      if (size_t n = WebPEncodeLosslessRGBA(px, w, h, rgba->pitch, &out)) z.webp_lossless += gzipped(out, n);
      WebPFree(out);
      out = nullptr;
      if (size_t n = WebPEncodeRGBA(px, w, h, rgba->pitch, 90, &out)) z.webp_lossy += gzipped(out, n);
      WebPFree(out);
      SDL_FreeSurface(rgba);
    }
#endif
    if (auto it = svg_of_raster.find(e.path().filename().string()); it != svg_of_raster.end()) {
      const auto t0 = Clock::now();
      SDL_Surface* r =
          IMG_LoadSizedSVG_RW(SDL_RWFromConstMem(it->second.data(), static_cast<int>(it->second.size())), width, 0);
      z.svg_raster_ms += ms_since(t0);
      SDL_FreeSurface(r);
    }
    SDL_FreeSurface(s);
  }
  return z;
}

}  // namespace

int main(int argc, char** argv) {
  const int w = argc > 2 ? std::atoi(argv[1]) : 1280, h = argc > 2 ? std::atoi(argv[2]) : 720;
  const fs::path root = TIDY_SOURCE_DIR;
  const std::string work = (fs::temp_directory_path() / ("web_assets_" + std::to_string(getpid()))).string();
  const std::string cache = work + "/cache", kept = work + "/kept";
  fs::remove_all(work);
  const std::pair<const char*, const char*> runs[] = {{"main menu", "demo"},       {"bedroom", "bedroom_full"},
                                                      {"kitchen", "kitchen_full"}, {"scene1", "bathroom_full"},
                                                      {"store", "store_full"},     {"main menu", "shell_final"}};
  for (const auto& [scene, script] : runs)
    gather(scene, (root / "tests/scenarios" / (std::string(script) + ".play")).string(), w, h, cache, kept);

  // Which SVG each raster came from: the cache names a raster by its SVG's bytes and width.
  std::map<std::string, std::string> svg_of_raster;
  size_t svg_files = 0, svg_gz = 0, svg_used_gz = 0;
  sdl::RasterCache names(kept);
  std::vector<int> widths;
  for (const auto& e : fs::directory_iterator(kept)) {
    const std::string n = e.path().stem().string();
    if (const size_t dash = n.rfind('-'); dash != std::string::npos) widths.push_back(std::atoi(n.c_str() + dash + 1));
  }
  std::sort(widths.begin(), widths.end());
  widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
  for (const auto& e : fs::recursive_directory_iterator(root / "assets/sprites")) {
    if (e.path().extension() != ".svg") continue;
    const std::string svg = read_file(e.path());
    ++svg_files;
    const size_t gz = gzipped(svg.data(), svg.size());
    svg_gz += gz;
    bool used = false;
    for (int width : widths) {
      const std::string p = fs::path(names.path_of(svg, width)).filename().string();
      if (fs::exists(fs::path(kept) / p)) {
        svg_of_raster[p] = svg;
        used = true;
      }
    }
    if (used) svg_used_gz += gz;
  }
  const Sizes z = measure(kept, svg_of_raster);
  fs::remove_all(work);

  auto mb = [](size_t b) { return static_cast<double>(b) / 1e6; };
  std::printf("sprites at %dx%d: %zu SVG files, %.2f MB gzipped (%.2f MB of them drawn)\n", w, h, svg_files, mb(svg_gz),
              mb(svg_used_gz));
  std::printf("  rasters drawn: %zu (%.1f MB of pixels); rasterising them from SVG takes %.0f ms\n", z.rasters,
              mb(z.raw), z.svg_raster_ms);
  std::printf("  as PNG: %.2f MB gzipped; decoding them takes %.0f ms\n", mb(z.png), z.png_decode_ms);
#ifdef TIDY_HAVE_WEBP
  std::printf("  as WebP: %.2f MB gzipped lossless, %.2f MB lossy (quality 90)\n", mb(z.webp_lossless),
              mb(z.webp_lossy));
#else
  std::printf("  as WebP: not measured (no libwebp)\n");
#endif
  std::printf("sizes-bytes svg=%zu svg_drawn=%zu png=%zu webp_lossless=%zu webp_lossy=%zu\n", svg_gz, svg_used_gz,
              z.png, z.webp_lossless, z.webp_lossy);
  return z.rasters > 0 ? 0 : 1;
}
