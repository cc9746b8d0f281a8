#include "platform/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/engine.h"

namespace sdl {

namespace {

constexpr SDL_Color kBarColour{0x2b, 0x22, 0x33, 0xff};
constexpr int kMaxTextPx = 512;
// Bounds of a text in ems, known before the font is opened: no DejaVu glyph is wider than 1.5 em
// for each byte of its UTF-8 code, nor a line taller than 1.5 em.
constexpr float kTextEmsPerByte = 1.5f, kTextLineEms = 1.5f;

Uint8 to_byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Whether a colour leaves anything on screen (set_mods draws nothing at alpha byte 0).
bool shows(eng::Color c, float alpha_scale = 1) { return to_byte(std::clamp(c.a, 0.0f, 1.0f) * alpha_scale) != 0; }

float frac(float v) {
  float f = v - std::floor(v);
  return f >= 1.0f ? 0.0f : f;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, std::string font_dir) : sdl_(sdl), sprites_(sdl, std::move(font_dir)) {}

Renderer::~Renderer() {
  if (canvas_) SDL_DestroyTexture(canvas_);
}

void Renderer::set_partial_redraw(bool on) {
  partial_ = on;
  canvas_valid_ = false;
  if (!on && canvas_) {
    SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
  }
}

Renderer::Stats Renderer::stats() const {
  Stats s = stats_;
  const SpriteCache::Counts& c = sprites_.counts();
  s.rasterised = c.rasterised;
  s.evicted = c.evicted;
  s.background = c.background;
  return s;
}

bool Renderer::is_hidden(const Placement& p, eng::Color c, float alpha_scale) {
  if (off_view(p, clip_)) {
    ++stats_.culled;
    return true;
  }
  return !shows(c, alpha_scale);
}

void Renderer::draw_piece(SDL_Texture* t, const SDL_Rect& src, float lx0, float ly0, float lx1, float ly1,
                          const Placement& p) {
  if (sprites_.gathering() || src.w <= 0 || src.h <= 0 || lx1 <= lx0 || ly1 <= ly0) return;
  if (p.flip_h) std::tie(lx0, lx1) = std::pair(1 - lx1, 1 - lx0);
  if (p.flip_v) std::tie(ly0, ly1) = std::pair(1 - ly1, 1 - ly0);
  const SDL_FRect dst{p.px - p.pivot_x + lx0 * p.w, p.py - p.pivot_y + ly0 * p.h, (lx1 - lx0) * p.w, (ly1 - ly0) * p.h};
  Quad q;
  q.tex = t;
  q.src = src;
  q.dst = dst;
  q.flip = (p.flip_h ? SDL_FLIP_HORIZONTAL : 0) | (p.flip_v ? SDL_FLIP_VERTICAL : 0);
  if (p.angle != 0 || q.flip != 0) {
    q.turned = true;
    q.angle = p.angle;
    q.centre = {p.pivot_x - lx0 * p.w, p.pivot_y - ly0 * p.h};
  }
  SDL_GetTextureColorMod(t, &q.r, &q.g, &q.b);
  SDL_GetTextureAlphaMod(t, &q.a);
  frame_.quads.push_back(q);
  ++stats_.draws;
}

bool Renderer::set_mods(SDL_Texture* t, eng::Color c, float alpha_scale) {
  const Uint8 a = to_byte(std::clamp(c.a, 0.0f, 1.0f) * alpha_scale);
  if (a == 0) return false;
  SDL_SetTextureColorMod(t, to_byte(c.r), to_byte(c.g), to_byte(c.b));
  SDL_SetTextureAlphaMod(t, a);
  return true;
}

void Renderer::draw_sprite(eng::Engine& e, const eng::Object& o) {
  const eng::Sprite& s = *o.sprite;
  const Axes ax = axes_of(o);
  const float w = s.size.x * ax.sx * ppu_, h = s.size.y * ax.sy * ppu_;
  if (!(w > 0.01f && h > 0.01f)) return;
  const eng::Vec3 sp = e.camera().world_to_screen(o.position());
  const Placement p = place({sp.x, sp.y}, w, h, s.pivot, ax, s.flip_x, s.flip_y);
  if (beyond_reach(p, clip_)) {
    ++stats_.culled;
    return;
  }
  const bool hidden = is_hidden(p, s.color);
  if (s.texture && sprites_.gathering()) return;
  const Tex* t = s.texture
                     ? sprites_.runtime_texture(e, s.texture)
                     : sprites_.image_texture(e.log(), e.config().root, s.image, w, h, false, hidden && scene_starts_);
  if (hidden) return;
  if (!t) {
#ifndef NDEBUG
    if (!s.texture) draw_whole(sprites_.magenta(), p);
#endif
    return;
  }
  if (!set_mods(t->tex, s.color)) return;
  eng::Vec2 off{};
  if (!o.material.empty()) {
    auto it = o.world().material_offsets.find(o.material);
    if (it != o.world().material_offsets.end()) off = it->second;
  }
  const float fu = frac(off.x), fv = frac(-off.y);  // v counts up; texture rows go down
  const int cut_x = static_cast<int>(std::lround(fu * static_cast<float>(t->w))) % t->w;
  const int cut_y = static_cast<int>(std::lround(fv * static_cast<float>(t->h))) % t->h;
  if (cut_x == 0 && cut_y == 0) return draw_whole(*t, p);
  // The texture from the cut onwards fills the start of the rectangle, the rest follows.
  struct Span {
    int src0, src1;
    float l0, l1;
  };
  auto spans = [](int cut, int size, Span out[2]) {
    const float split = 1.0f - static_cast<float>(cut) / static_cast<float>(size);
    out[0] = {cut, size, 0.0f, split};
    out[1] = {0, cut, split, 1.0f};
  };
  Span xs[2], ys[2];
  spans(cut_x, t->w, xs);
  spans(cut_y, t->h, ys);
  for (const Span& y : ys)
    for (const Span& x : xs)
      draw_piece(t->tex, {x.src0, y.src0, x.src1 - x.src0, y.src1 - y.src0}, x.l0, y.l0, x.l1, y.l1, p);
}

void Renderer::draw_tiled(eng::Engine& e, const eng::Object& o) {
  const eng::TiledSprite& s = *o.tiled;
  const Axes ax = axes_of(o);
  const float w = s.size.x * ax.sx * ppu_, h = s.size.y * ax.sy * ppu_;
  if (!(w > 0.01f && h > 0.01f) || !(s.tile.x > 0 && s.tile.y > 0)) return;
  const eng::Vec3 sp = e.camera().world_to_screen(o.position());
  const Placement p = place({sp.x, sp.y}, w, h, {0.5f, 0.5f}, ax, false, false);
  if (beyond_reach(p, clip_)) {
    ++stats_.culled;
    return;
  }
  const bool hidden = is_hidden(p, s.color);
  const float tw = s.tile.x * ax.sx * ppu_, th = s.tile.y * ax.sy * ppu_;
  const Tex* t = sprites_.image_texture(e.log(), e.config().root, s.image, tw, th, false, hidden && scene_starts_);
  if (hidden) return;
  if (!t) {
#ifndef NDEBUG
    draw_whole(sprites_.magenta(), p);
#endif
    return;
  }
  if (!set_mods(t->tex, s.color)) return;
  // Tile edges at 0.5 + k * f (fractions of the whole), so the pattern is centred.
  const float fx = std::max(s.tile.x / s.size.x, 1.0f / 256), fy = std::max(s.tile.y / s.size.y, 1.0f / 256);
  const float x_start = 0.5f - std::ceil(0.5f / fx) * fx, y_start = 0.5f - std::ceil(0.5f / fy) * fy;
  for (float y0 = y_start; y0 < 1.0f - 1e-6f; y0 += fy) {
    const float a0 = std::max(y0, 0.0f), a1 = std::min(y0 + fy, 1.0f);
    const int sy0 = static_cast<int>(std::lround((a0 - y0) / fy * static_cast<float>(t->h)));
    const int sy1 = static_cast<int>(std::lround((a1 - y0) / fy * static_cast<float>(t->h)));
    for (float x0 = x_start; x0 < 1.0f - 1e-6f; x0 += fx) {
      const float b0 = std::max(x0, 0.0f), b1 = std::min(x0 + fx, 1.0f);
      const int sx0 = static_cast<int>(std::lround((b0 - x0) / fx * static_cast<float>(t->w)));
      const int sx1 = static_cast<int>(std::lround((b1 - x0) / fx * static_cast<float>(t->w)));
      draw_piece(t->tex, {sx0, sy0, sx1 - sx0, sy1 - sy0}, b0, a0, b1, a1, p);
    }
  }
}

void Renderer::draw_particles(eng::Engine& e, const eng::Object& o) {
  const eng::ParticleEmitter& em = *o.emitter;
  if (em.particles().empty()) return;
  const float aspect = sprites_.image_aspect(e.log(), e.config().root, em.image);
  for (const eng::Particle& pt : em.particles()) {
    const float side = pt.size * ppu_;
    if (!(side > 0.01f) || !(pt.life > 0)) continue;
    // The image fits in a square of the particle's size.
    const float w = aspect >= 1 ? side : side * aspect, h = aspect >= 1 ? side / aspect : side;
    const eng::Vec3 sp = e.camera().world_to_screen(pt.pos);
    Axes ax;
    ax.sx = ax.sy = 1;
    ax.angle = pt.angle;
    const Placement p = place({sp.x, sp.y}, w, h, {0.5f, 0.5f}, ax, false, false);
    if (beyond_reach(p, clip_)) {
      ++stats_.culled;
      continue;
    }
    const float fade = std::clamp(1.0f - pt.age / pt.life, 0.0f, 1.0f);
    const bool hidden = is_hidden(p, em.color, fade);
    const Tex* t = sprites_.image_texture(e.log(), e.config().root, em.image, w, h, false, hidden && scene_starts_);
    if (hidden) continue;
    if (!t) {
#ifndef NDEBUG
      draw_whole(sprites_.magenta(), p);
#endif
      continue;
    }
    if (set_mods(t->tex, em.color, fade)) draw_whole(*t, p);
  }
}

void Renderer::draw_text(eng::Engine& e, const eng::Object& o) {
  const eng::Text& tx = *o.text;
  if (tx.text.empty() || sprites_.gathering()) return;
  const Axes ax = axes_of(o);
  const float want = tx.size * ax.sy * ppu_;
  if (!(want >= 1.0f) || !(ax.sx > 0)) return;
  const eng::Vec3 sp = e.camera().world_to_screen(o.position());
  const int px = std::min(kMaxTextPx, static_cast<int>(std::lround(want)));
  if (scene_starts_) {
    // Off the view even at its widest, or fully transparent: rendered with the next frame (and
    // the font opened then), not before the first picture.
    size_t lines = 1, longest = 0, run = 0;
    for (const char c : tx.text) {
      if (c == '\n') {
        ++lines;
        run = 0;
      } else {
        longest = std::max(longest, ++run);
      }
    }
    const float bw = (static_cast<float>(longest) * kTextEmsPerByte + 1) * want * (ax.sx / ax.sy);
    const float bh = (static_cast<float>(lines) * kTextLineEms + 1) * want;
    if (is_hidden(place({sp.x, sp.y}, bw, bh, {0.5f, 0.5f}, ax, false, false), tx.color)) {
      sprites_.text_texture(e.log(), tx.text, px, tx.bold, true);
      return;
    }
  }
  const Tex* t = sprites_.text_texture(e.log(), tx.text, px, tx.bold);
  if (!t) return;
  // A stand-in of another size is scaled to the size wanted; x follows the object's x scale.
  const float k = want / static_cast<float>(t->size);
  const float h = static_cast<float>(t->h) * k, w = static_cast<float>(t->w) * k * (ax.sx / ax.sy);
  const Placement p = place({sp.x, sp.y}, w, h, {0.5f, 0.5f}, ax, false, false);
  if (off_view(p, clip_)) {
    ++stats_.culled;
    return;
  }
  if (set_mods(t->tex, tx.color)) draw_whole(*t, p);
}

bool Renderer::preload(eng::Engine& e, double budget) { return sprites_.preload(e, budget); }

void Renderer::draw(eng::Engine& e) {
  build(e);
  issue();
  shown_ = &frame_;
}

bool Renderer::draw_if_changed(eng::Engine& e) {
  build(e);
  if (drawn_valid_ && frame_ == drawn_) {
    shown_ = &frame_;
    return false;
  }
  if (!partial_ || !issue_partial()) {
    issue();
    canvas_valid_ = false;
    direct_ = true;
  }
  std::swap(drawn_, frame_);
  shown_ = &drawn_;
  drawn_valid_ = true;
  return true;
}

bool Renderer::issue_partial() {
  const Frame& f = frame_;
  const bool parts = drawn_valid_ && f.out_w == drawn_.out_w && f.out_h == drawn_.out_h && f.clip == drawn_.clip &&
                     f.bg_r == drawn_.bg_r && f.bg_g == drawn_.bg_g && f.bg_b == drawn_.bg_b &&
                     f.textures == drawn_.textures && changed_regions(drawn_.quads, f.quads, f.clip, regions_);
  // A whole redraw right after another goes straight to the window: a screen where everything
  // moves pays no copy. After partial ones it goes into the canvas, so that the frames after a
  // panel opens over a still room are partial again. The first picture goes straight too, so it
  // waits for no canvas (nor a GL driver's compile of the copy).
  if (!parts && direct_) return false;
  int cw = 0, ch = 0;
  if (canvas_ && (SDL_QueryTexture(canvas_, nullptr, nullptr, &cw, &ch) != 0 || cw != f.out_w || ch != f.out_h)) {
    SDL_DestroyTexture(canvas_);
    canvas_ = nullptr;
  }
  if (!canvas_) {
    canvas_valid_ = false;
    canvas_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, f.out_w, f.out_h);
    if (!canvas_) {
      partial_ = false;  // not offered here: whole frames, as without
      return false;
    }
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
  }
  if (SDL_SetRenderTarget(sdl_, canvas_) != 0) {
    set_partial_redraw(false);
    return false;
  }
  if (parts && canvas_valid_) {
    stats_.redrawn = 0;
    for (const SDL_Rect& r : regions_) issue(&r);
  } else {
    issue();
  }
  SDL_SetRenderTarget(sdl_, nullptr);
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_RenderCopy(sdl_, canvas_, nullptr, nullptr);
  canvas_valid_ = true;
  direct_ = false;
  return true;
}

void Renderer::issue(const SDL_Rect* region) {
  const Frame& f = frame_;
  // A fill of flat colour: a white texture tinted to it, drawn with the sprites' shader, so a GL
  // driver that compiles shaders on first use compiles no extra one for it (SpriteCache::white).
  auto fill = [&](const SDL_Rect& r, Uint8 cr, Uint8 cg, Uint8 cb) {
    if (r.w <= 0 || r.h <= 0) return;
    if (const Tex& w = sprites_.white(); w.tex) {
      SDL_SetTextureColorMod(w.tex, cr, cg, cb);
      SDL_SetTextureAlphaMod(w.tex, 255);
      SDL_RenderCopy(sdl_, w.tex, nullptr, &r);
    } else {
      SDL_SetRenderDrawColor(sdl_, cr, cg, cb, 255);
      SDL_RenderFillRect(sdl_, &r);
    }
  };
  if (region) {
    // A region lies within the view, and the background, opaque, covers what was there.
    fill(*region, f.bg_r, f.bg_g, f.bg_b);
    stats_.redrawn += static_cast<long>(region->w) * region->h;
  } else {
    stats_.redrawn = static_cast<long>(f.out_w) * f.out_h;
    // The whole output cleared in the background's colour (a GPU clears without drawing, the
    // cheapest fill there is), then the bars beside or above and below the view.
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, f.bg_r, f.bg_g, f.bg_b, 255);
    SDL_RenderClear(sdl_);
    const SDL_Rect& v = f.clip;
    const Uint8 r = kBarColour.r, g = kBarColour.g, b = kBarColour.b;
    fill({0, 0, f.out_w, v.y}, r, g, b);
    fill({0, v.y + v.h, f.out_w, f.out_h - v.y - v.h}, r, g, b);
    fill({0, v.y, v.x, v.h}, r, g, b);
    fill({v.x + v.w, v.y, f.out_w - v.x - v.w, v.h}, r, g, b);
  }
  SDL_RenderSetClipRect(sdl_, region ? region : &f.clip);
  for (const Quad& q : f.quads) {
    if (region && !overlaps(quad_bounds(q), *region)) continue;
    SDL_SetTextureColorMod(q.tex, q.r, q.g, q.b);
    SDL_SetTextureAlphaMod(q.tex, q.a);
    if (q.turned)
      SDL_RenderCopyExF(sdl_, q.tex, &q.src, &q.dst, q.angle, &q.centre, static_cast<SDL_RendererFlip>(q.flip));
    else SDL_RenderCopyF(sdl_, q.tex, &q.src, &q.dst);
  }
  SDL_RenderSetClipRect(sdl_, nullptr);
}

void Renderer::build(eng::Engine& e) {
  stats_.draws = stats_.culled = 0;
  frame_.quads.clear();
  const eng::Camera& cam = e.camera();
  ppu_ = cam.pixels_per_unit();

  sprites_.begin_frame(e);
  const bool scene_starts = first_frame_ || e.scene_name() != scene_;
  scene_starts_ = scene_starts;
  if (scene_starts) {
    first_frame_ = false;
    scene_ = e.scene_name();
    sprites_.scene_started();
    preload_due_ = true;
  } else if (preload_due_) {
    constexpr double kPreloadBudget = 0.004;  // seconds a frame: well inside a 60 Hz frame
    preload_due_ = !sprites_.preload(e, kPreloadBudget);
  }
  sprites_.evict_due();

  // The bars, then the view's background (drawn by issue()).
  const eng::Viewport v = cam.viewport();
  const int x0 = static_cast<int>(std::lround(v.x)), y0 = static_cast<int>(std::lround(v.y));
  clip_ = {x0, y0, static_cast<int>(std::lround(v.x + v.w)) - x0, static_cast<int>(std::lround(v.y + v.h)) - y0};
  frame_.out_w = cam.screen_w();
  frame_.out_h = cam.screen_h();
  frame_.clip = clip_;
  frame_.bg_r = to_byte(cam.background.r);
  frame_.bg_g = to_byte(cam.background.g);
  frame_.bg_b = to_byte(cam.background.b);

  enum Kind { kTiled, kSprite, kParticles, kText };
  struct Item {
    int order;
    uint64_t created;
    int kind;
    const eng::Object* obj;
  };
  static thread_local std::vector<Item> items;
  items.clear();
  for (const eng::Object* o : e.world().objects()) {
    if (!o->visible || o->destroy_pending() || !o->active()) continue;
    if (o->tiled) items.push_back({o->tiled->order, o->order(), kTiled, o});
    if (o->sprite) items.push_back({o->sprite->order, o->order(), kSprite, o});
    if (o->emitter && !o->emitter->particles().empty()) items.push_back({o->emitter->order, o->order(), kParticles, o});
    if (o->text && !o->text->text.empty()) items.push_back({o->text->order, o->order(), kText, o});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return std::tie(a.order, a.created, a.kind) < std::tie(b.order, b.created, b.kind);
  });
  auto run = [&] {
    for (const Item& it : items) {
      switch (it.kind) {
        case kTiled:
          draw_tiled(e, *it.obj);
          break;
        case kSprite:
          draw_sprite(e, *it.obj);
          break;
        case kParticles:
          draw_particles(e, *it.obj);
          break;
        case kText:
          draw_text(e, *it.obj);
          break;
      }
    }
  };
  if (scene_starts) {
    // A scene's first frame often needs many new rasters: a dry run finds them, workers make them.
    sprites_.start_gathering();
    run();
    sprites_.finish_gathering();
    stats_.draws = stats_.culled = 0;
  }
  run();
  sprites_.end_frame();  // (anything made for the dry run but not drawn after all)
  scene_starts_ = false;
  frame_.textures = sprites_.texture_changes();
}

}  // namespace sdl
