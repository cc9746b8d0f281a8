// The yardstick for the game's window loop: the least an SDL2 game does each frame.
//
//   plain_loop [--frames N] [--quads N PX] [--quads-file FILE] [--resize-at N WxH]
//
// Opens a 1280x720 window with a vsync renderer and, each frame, polls events, clears, draws
// N quads of PX x PX pixels from one texture of that size (none by default) and presents.
// --quads-file draws instead the quads busy_frames --quads wrote (a game frame), each from a
// texture of its drawn size, with the game's tints, turns and flips, and prints the CPU time
// (every thread) and wall time per frame of the frames after the first 120, as busy_frames
// does: "frame cpu: X ms, wall: Y ms, quads: Q".
// --resize-at resizes the window at frame N and prints the longest frame of the 2 s after it,
// in milliseconds, as "worst frame after resize: X ms".
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "frame_clock.h"

namespace {

// One quad of a game frame, drawn from a texture of its drawn size.
struct FileQuad {
  SDL_Texture* tex;
  SDL_FRect dst;
  double angle;
  SDL_FPoint centre;
  int flip, turned;
  Uint8 r, g, b, a;
};

// Reads busy_frames' quads; textures are shared by quads of one source and one drawn size.
bool read_quads(SDL_Renderer* r, const char* path, std::vector<FileQuad>& out) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) return false;
  std::map<std::tuple<int, int, int, int, int, int, int, int>, SDL_Texture*> made;
  int tw, th, sx, sy, sw, sh, flip, turned, cr, cg, cb, ca;
  float dx, dy, dw, dh, cx, cy;
  double angle;
  while (std::fscanf(f, "%d %d %d %d %d %d %f %f %f %f %lf %f %f %d %d %d %d %d %d", &tw, &th, &sx, &sy, &sw, &sh, &dx,
                     &dy, &dw, &dh, &angle, &cx, &cy, &flip, &turned, &cr, &cg, &cb, &ca) == 19) {
    const int w = std::max(1, static_cast<int>(dw + 0.5f)), h = std::max(1, static_cast<int>(dh + 0.5f));
    SDL_Texture*& t = made[{tw, th, sx, sy, sw, sh, w, h}];
    if (!t) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
      if (!s) break;
      SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 80, 230));
      t = SDL_CreateTextureFromSurface(r, s);
      SDL_FreeSurface(s);
      if (!t) break;
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    out.push_back({t,
                   {dx, dy, dw, dh},
                   angle,
                   {cx, cy},
                   flip,
                   turned,
                   static_cast<Uint8>(cr),
                   static_cast<Uint8>(cg),
                   static_cast<Uint8>(cb),
                   static_cast<Uint8>(ca)});
  }
  std::fclose(f);
  return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 600, quads = 0, quad_px = 64, resize_at = -1;
  int rw = 0, rh = 0;
  const char* quads_file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--quads") && i + 2 < argc) {
      quads = std::atol(argv[++i]);
      quad_px = std::max(1L, std::atol(argv[++i]));
    } else if (!std::strcmp(argv[i], "--quads-file") && i + 1 < argc) {
      quads_file = argv[++i];
    } else if (!std::strcmp(argv[i], "--resize-at") && i + 2 < argc) {
      resize_at = std::atol(argv[++i]);
      if (std::sscanf(argv[++i], "%dx%d", &rw, &rh) != 2) return 2;
    } else {
      std::fprintf(stderr, "usage: plain_loop [--frames N] [--quads N PX] [--quads-file FILE] [--resize-at N WxH]\n");
      return 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("plain loop", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) return 1;
  SDL_Texture* tex = nullptr;
  if (quads > 0) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(quad_px), static_cast<int>(quad_px), 32,
                                                    SDL_PIXELFORMAT_RGBA32);
    if (!s) return 1;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 80, 200));
    tex = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  std::vector<FileQuad> file_quads;
  if (quads_file && !read_quads(r, quads_file, file_quads)) {
    std::fprintf(stderr, "plain_loop: cannot read quads from %s\n", quads_file);
    return 1;
  }
  constexpr long kWarmFrames = 120;
  FrameClock clock;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  double worst = 0;
  Uint64 last = SDL_GetPerformanceCounter();
  for (long n = 0; n < frames; ++n) {
    if (n == resize_at) SDL_SetWindowSize(w, rw, rh);
    if (n == kWarmFrames) clock.start();
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (ev.type == SDL_QUIT) n = frames;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    SDL_SetRenderDrawColor(r, 250, 240, 220, 255);
    SDL_RenderClear(r);
    for (long q = 0; q < quads; ++q) {
      const SDL_FRect dst{static_cast<float>((q * 37) % std::max(1, ow)),
                          static_cast<float>((q * 23) % std::max(1, oh)), static_cast<float>(quad_px),
                          static_cast<float>(quad_px)};
      SDL_RenderCopyF(r, tex, nullptr, &dst);
    }
    for (const FileQuad& q : file_quads) {
      SDL_SetTextureColorMod(q.tex, q.r, q.g, q.b);
      SDL_SetTextureAlphaMod(q.tex, q.a);
      if (q.turned)
        SDL_RenderCopyExF(r, q.tex, nullptr, &q.dst, q.angle, &q.centre, static_cast<SDL_RendererFlip>(q.flip));
      else SDL_RenderCopyF(r, q.tex, nullptr, &q.dst);
    }
    SDL_RenderPresent(r);
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last) / freq;
    last = now;
    // The resize frame and the 2 s after it.
    if (resize_at >= 0 && n >= resize_at && n < resize_at + 120) worst = std::max(worst, dt);
  }
  if (resize_at >= 0) std::printf("worst frame after resize: %.1f ms\n", worst * 1000);
  if (quads_file && frames > kWarmFrames) clock.print(frames - kWarmFrames, file_quads.size());
  if (tex) SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
