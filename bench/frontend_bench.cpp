// Frame cost of the SDL front end's renderer with SDL's software renderer at 1280x720: 300
// sprites of the game's shared art, beside a plain SDL2 loop that draws the same textures at
// the same places (no world, no sorting, no caches), so the difference is the renderer's own
// cost. Each frame is cleared, drawn and flushed to the surface.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdl/renderer.h"

namespace {

constexpr int kW = 1280, kH = 720, kSprites = 300;
const char* const kImages[] = {"shared/btn_play.svg", "shared/btn_next.svg", "shared/star.svg",
                               "shared/bubble.svg",   "shared/lock.svg",     "shared/water_drop.svg"};

struct Target {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ~Target() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
};

struct Placed {
  int image;
  float x, y, size, angle;  // world units and degrees
};

// A deterministic scatter over the view; every third sprite turned when `turned`.
std::vector<Placed> layout(bool turned) {
  std::vector<Placed> out;
  for (int i = 0; i < kSprites; ++i) {
    const float t = static_cast<float>(i);
    out.push_back({i % 6, std::fmod(t * 0.731f, 9.0f) - 4.5f, std::fmod(t * 0.377f, 6.0f) - 3.0f,
                   0.6f + 0.1f * static_cast<float>(i % 5), turned && i % 3 == 0 ? t * 7.0f : 0.0f});
  }
  return out;
}

void build_world(eng::Engine& e, bool turned) {
  e.log().set_stdout(false);
  e.camera().set_screen(kW, kH);
  int n = 0;
  for (const Placed& p : layout(turned)) {
    eng::Object& o = e.create("s" + std::to_string(n));
    o.set_local_position({p.x, p.y, 0});
    o.set_local_euler({0, 0, p.angle});
    eng::Sprite s;
    s.image = kImages[p.image];
    s.size = {p.size, p.size};
    s.order = n++ % 7;
    o.sprite = s;
  }
}

void renderer_frame(benchmark::State& state, bool turned) {
  Target t;
  eng::Engine e(eng::EngineConfig{TIDY_SOURCE_DIR, "", {}, 1, true});
  build_world(e, turned);
  sdl::Renderer r(t.sdl);
  r.draw(e);  // the first frame rasterises every size
  SDL_RenderPresent(t.sdl);
  for (auto _ : state) {
    r.draw(e);
    SDL_RenderPresent(t.sdl);
  }
  state.counters["draws"] = r.stats().draws;
  state.counters["textures"] = static_cast<double>(r.cached_textures());
}

void plain_frame(benchmark::State& state, bool turned) {
  Target t;
  eng::Camera cam;
  cam.set_screen(kW, kH);
  const float ppu = cam.pixels_per_unit();
  // One texture per image and size, rasterised as the renderer would.
  struct Quad {
    SDL_Texture* tex;
    SDL_FRect dst;
    double angle;
  };
  std::vector<Quad> quads;
  std::vector<SDL_Texture*> made;
  for (const Placed& p : layout(turned)) {
    const int px = sdl::Renderer::raster_size(p.size * ppu);
    SDL_RWops* rw = SDL_RWFromFile((std::string(TIDY_SOURCE_DIR "/assets/sprites/") + kImages[p.image]).c_str(), "rb");
    SDL_Surface* raster = IMG_LoadSizedSVG_RW(rw, px, 0);
    SDL_RWclose(rw);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(t.sdl, raster);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    SDL_FreeSurface(raster);
    made.push_back(tex);
    const eng::Vec3 c = cam.world_to_screen({p.x, p.y, 0});
    const float side = p.size * ppu;
    quads.push_back({tex, {c.x - side / 2, c.y - side / 2, side, side}, -p.angle});
  }
  for (auto _ : state) {
    SDL_SetRenderDrawColor(t.sdl, 0x2b, 0x22, 0x33, 255);
    SDL_RenderClear(t.sdl);
    for (const Quad& q : quads) {
      if (q.angle == 0) SDL_RenderCopyF(t.sdl, q.tex, nullptr, &q.dst);
      else SDL_RenderCopyExF(t.sdl, q.tex, nullptr, &q.dst, q.angle, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderPresent(t.sdl);
  }
  for (SDL_Texture* tex : made) SDL_DestroyTexture(tex);
}

// The first frame of a scene: every sprite's image rasterised at its size.
void BM_Renderer300_FirstFrame(benchmark::State& state) {
  Target t;
  eng::Engine e(eng::EngineConfig{TIDY_SOURCE_DIR, "", {}, 1, true});
  build_world(e, false);
  for (auto _ : state) {
    sdl::Renderer r(t.sdl);
    r.draw(e);
    SDL_RenderPresent(t.sdl);
  }
}

void BM_Renderer300(benchmark::State& state) { renderer_frame(state, false); }
void BM_PlainSdl300(benchmark::State& state) { plain_frame(state, false); }
void BM_Renderer300_Turned(benchmark::State& state) { renderer_frame(state, true); }
void BM_PlainSdl300_Turned(benchmark::State& state) { plain_frame(state, true); }

}  // namespace

BENCHMARK(BM_Renderer300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSdl300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Renderer300_Turned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSdl300_Turned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Renderer300_FirstFrame)->Unit(benchmark::kMillisecond);
