#include "platform/sdl/renderer.h"

#include "platform/core/asset_file.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdl/lib_loader.h"
#include "platform/sdl/svg_size.h"

namespace sdl {

namespace {

constexpr SDL_Color kBarColour{0x2b, 0x22, 0x33, 0xff};
constexpr double kEvictAfter = 5.0;   // seconds unused
constexpr double kWantedFor = 0.25;   // seconds a new size is asked for before it is made
constexpr double kWantedGap = 0.5;    // a longer pause starts the count again
constexpr float kImageSlack = 1.42f;  // a cached size up to this much larger is used as is
constexpr int kMaxRaster = 4096;
constexpr int kMaxTextPx = 512;
[[maybe_unused]] constexpr unsigned kMaxRasterThreads = 8;
[[maybe_unused]] constexpr unsigned kBackgroundThreads = 2;  // rasterising while the game runs on
constexpr double kUploadBudget = 0.003;                      // seconds a frame of finished rasters made textures
constexpr float kCullMargin = 2;  // pixels: linear filtering reaches a little past the rectangle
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

bool ends_with(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

}  // namespace

std::string default_font_dir() {
  std::vector<std::string> dirs;
  if (char* base = SDL_GetBasePath()) {
    dirs.push_back(std::string(base) + "fonts");
    SDL_free(base);
  }
#ifdef TIDY_BUILD_DIR
  dirs.push_back(std::string(TIDY_BUILD_DIR) + "/fonts");
#endif
  dirs.push_back("/usr/share/fonts/truetype/dejavu");
  std::error_code ec;
  for (const std::string& d : dirs)
    if (std::filesystem::exists(d + "/DejaVuSans.ttf", ec)) return d;
  return dirs.back();
}

int Renderer::raster_size(float pixels) {
  const float l = std::clamp(pixels, 1.0f, static_cast<float>(kMaxRaster));
  if (l <= 16) return 16;
  const float k = std::ceil(8.0f * std::log2(l / 16.0f) - 1e-4f);
  return std::min(kMaxRaster, static_cast<int>(std::ceil(16.0f * std::exp2(k / 8.0f) - 1e-3f)));
}

// Worker threads rasterising SVGs for a window's renderer while frames go on. Jobs own their SVG
// bytes, so an image evicted meanwhile leaves nothing dangling; its raster is dropped when taken.
struct Renderer::Workers {
  struct Job {
    std::string image, svg;
    int width;
  };
  struct Done {
    std::string image;
    int width;
    Made made;
  };
  explicit Workers(const Renderer& r) {
    for (unsigned i = 0; i < kBackgroundThreads; ++i) {
      try {
        threads.emplace_back([this, &r] { run(r); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  ~Workers() {
    {
      std::lock_guard lock(mu);
      stop = true;
    }
    cv.notify_all();
    for (std::thread& t : threads) t.join();
  }
  bool usable() const { return !threads.empty(); }
  void add(Job job) {
    {
      std::lock_guard lock(mu);
      jobs.push_back(std::move(job));
    }
    cv.notify_one();
  }
  std::vector<Done> take() {
    std::lock_guard lock(mu);
    std::vector<Done> out;
    out.swap(done);
    return out;
  }
  void run(const Renderer& r) {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mu);
        cv.wait(lock, [&] { return stop || !jobs.empty(); });
        if (stop) break;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      Done d{std::move(job.image), job.width, {}};
      d.made.raster = r.rasterise(job.svg, job.width, d.made.error);
      std::lock_guard lock(mu);
      done.push_back(std::move(d));
    }
    SDL_TLSCleanup();  // SDL's per-thread error text
  }

  std::mutex mu;
  std::condition_variable cv;
  std::deque<Job> jobs;
  std::vector<Done> done;
  bool stop = false;
  std::vector<std::thread> threads;
};

Renderer::Renderer(SDL_Renderer* sdl, std::string font_dir) : sdl_(sdl), font_dir_(std::move(font_dir)) {
  if (font_dir_.empty()) font_dir_ = default_font_dir();
}

void Renderer::set_background_rasters(bool on) {
#ifdef __EMSCRIPTEN__
  on = false;  // the page has one thread
#endif
  if (!on) {
    workers_.reset();
    return;
  }
  if (!workers_) workers_ = std::make_unique<Workers>(*this);
  if (!workers_->usable()) workers_.reset();
}

Renderer::~Renderer() {
  workers_.reset();  // first: they read the raster cache
  for (auto& [name, img] : images_) {
    free_tex(img.png_tex);
    for (auto& [k, t] : img.svg_sizes.sizes) free_tex(t);
  }
  for (auto& [k, set] : texts_)
    for (auto& [px, t] : set.sizes) free_tex(t);
  for (auto& [id, r] : runtime_) free_tex(r.t);
  made_.clear();
  free_tex(magenta_);
  free_tex(white_);
  for (TTF_Font*& f : fonts_)
    if (f) ttf_->TTF_CloseFont(f);
  if (ttf_ok_) ttf_->TTF_Quit();
}

void Renderer::set_raster_cache(std::unique_ptr<RasterCache> cache) { cache_ = std::move(cache); }

void Renderer::free_tex(Tex& t) {
  if (t.tex) {
    SDL_DestroyTexture(t.tex);
    ++tex_changes_;
  }
  t = Tex{};
}

size_t Renderer::cached_textures() const {
  size_t n = 0;
  auto made = [](const Sized& set) {
    return static_cast<size_t>(
        std::count_if(set.sizes.begin(), set.sizes.end(), [](const auto& kv) { return kv.second.tex; }));
  };
  for (const auto& [name, img] : images_) n += (img.png_tex.tex ? 1 : 0) + made(img.svg_sizes);
  for (const auto& [k, set] : texts_) n += made(set);
  return n + runtime_.size();
}

// --- placement ---

Renderer::Axes Renderer::axes_of(const eng::Object& o) {
  const eng::Vec3 s = o.world_scale();
  const eng::Mat3 r = o.world_rotation();
  eng::Vec3 ax{s.x, 0, 0}, ay{0, s.y, 0};
  if (!r.is_identity()) {
    ax = r * ax;
    ay = r * ay;
  }
  Axes a;
  a.mirrored = ax.x * ay.y - ax.y * ay.x < 0;
  if (a.mirrored) ax = ax * -1.0f;
  a.sx = std::hypot(ax.x, ax.y);
  a.sy = std::hypot(ay.x, ay.y);
  a.angle = (ax.x == 0 && ax.y == 0) ? 0.0f : std::atan2(ax.y, ax.x) * eng::kRadToDeg;
  return a;
}

Renderer::Placement Renderer::place(eng::Vec2 pos, float w, float h, eng::Vec2 pivot, const Axes& ax, bool flip_x,
                                    bool flip_y) const {
  Placement p;
  p.px = pos.x;
  p.py = pos.y;
  p.w = w;
  p.h = h;
  p.flip_h = ax.mirrored != flip_x;
  p.flip_v = flip_y;
  const float pvx = p.flip_h ? 1 - pivot.x : pivot.x;
  const float pvy = p.flip_v ? 1 - pivot.y : pivot.y;
  p.pivot_x = pvx * w;
  p.pivot_y = (1 - pvy) * h;  // pivot y counts up from the bottom
  p.angle = -static_cast<double>(ax.angle);
  return p;
}

// Not seen: wholly off the view (counted as culled) or fully transparent.
bool Renderer::is_hidden(const Placement& p, eng::Color c, float alpha_scale) {
  if (off_view(p)) {
    ++stats_.culled;
    return true;
  }
  return !shows(c, alpha_scale);
}

// So far off the view (a circle of the rectangle's diagonal round the pivot) that nothing is
// made for it.
bool Renderer::beyond_reach(const Placement& p) const {
  const float r = std::hypot(p.w, p.h);
  return p.px + r < static_cast<float>(clip_.x) || p.px - r > static_cast<float>(clip_.x + clip_.w) ||
         p.py + r < static_cast<float>(clip_.y) || p.py - r > static_cast<float>(clip_.y + clip_.h);
}

// Off the view: the turned rectangle's bounding box misses the clip rectangle.
bool Renderer::off_view(const Placement& p) const {
  const double a = p.angle * (3.14159265358979323846 / 180.0);
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  for (const float x : {-p.pivot_x, p.w - p.pivot_x})
    for (const float y : {-p.pivot_y, p.h - p.pivot_y}) {
      const float rx = x * c - y * s, ry = x * s + y * c;  // SDL turns clockwise on screen
      x0 = first ? rx : std::min(x0, rx);
      x1 = first ? rx : std::max(x1, rx);
      y0 = first ? ry : std::min(y0, ry);
      y1 = first ? ry : std::max(y1, ry);
      first = false;
    }
  if (!std::isfinite(x0 + x1 + y0 + y1)) return false;
  return p.px + x1 < static_cast<float>(clip_.x) - kCullMargin ||
         p.px + x0 > static_cast<float>(clip_.x + clip_.w) + kCullMargin ||
         p.py + y1 < static_cast<float>(clip_.y) - kCullMargin ||
         p.py + y0 > static_cast<float>(clip_.y + clip_.h) + kCullMargin;
}

void Renderer::draw_piece(SDL_Texture* t, const SDL_Rect& src, float lx0, float ly0, float lx1, float ly1,
                          const Placement& p) {
  if (gathering_ || src.w <= 0 || src.h <= 0 || lx1 <= lx0 || ly1 <= ly0) return;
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

const Renderer::Tex& Renderer::magenta() {
  if (!magenta_.tex) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
      SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 255, 255));
      magenta_.tex = SDL_CreateTextureFromSurface(sdl_, s);
      magenta_.w = magenta_.h = 4;
      SDL_FreeSurface(s);
    }
  }
  return magenta_;
}

// A small white texture, tinted to paint the view's background (see draw).
const Renderer::Tex& Renderer::white() {
  if (!white_.tex) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 3, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) {
      SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
      white_.tex = SDL_CreateTextureFromSurface(sdl_, s);
      white_.w = white_.h = 3;
      SDL_FreeSurface(s);
    }
    if (white_.tex) {
      SDL_SetTextureBlendMode(white_.tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(white_.tex, SDL_ScaleModeLinear);
    }
  }
  return white_;
}

// --- caches ---

bool Renderer::asked_long_enough(Sized& set, int want) {
  auto w = set.wanted.find(want);
  if (w == set.wanted.end() || now_ - w->second.second > kWantedGap) {
    set.wanted[want] = {now_, now_};
    return false;
  }
  w->second.second = now_;
  return now_ - w->second.first >= kWantedFor;
}

template <class Make, class Defer, class Later>
const Renderer::Tex* Renderer::pick(Sized& set, int want, float max_ratio, bool force, bool reserve, Make make,
                                    Defer defer, Later later) {
  // Hands out an entry; one whose making was put off (for a hidden item) is made now if something
  // shown needs it.
  auto use = [&](Tex& t) -> const Tex* {
    t.last_used = now_;
    if (!t.deferred || reserve) return &t;
    if (gathering_) {
      make(t.size);  // recorded for the workers
      t.deferred = false;
      return nullptr;
    }
    Tex made = make(t.size);
    if (!made.tex) return nullptr;
    made.last_used = now_;
    made.size = t.size;
    t = made;
    ++stats_.rasterised;
    return &t;
  };
  // With workers, a make that can wait goes to them and the nearest size stands in meanwhile.
  const bool can_wait = workers_ && !force && !reserve && !gathering_ && !set.sizes.empty();
  auto it = set.sizes.lower_bound(want);
  if (it != set.sizes.end() && static_cast<float>(it->first) <= static_cast<float>(want) * max_ratio) {
    // A larger size stands in for the sprite's own, which is made once asked for long enough.
    if (can_wait && it->first != want && !set.pending.count(want) && asked_long_enough(set, want)) later(want);
    return use(it->second);
  }
  bool make_now = force || set.sizes.empty();
  if (!make_now && !set.pending.count(want)) make_now = asked_long_enough(set, want);
  if (make_now && can_wait && later(want)) make_now = false;
  if (make_now && reserve) {
    // Nothing shows it this frame: it is made at the start of the next one, as if made now.
    set.wanted.erase(want);
    Tex& p = set.sizes[want];
    p = Tex{};
    p.deferred = true;
    p.size = want;
    p.last_used = now_;
    if (!gathering_) defer(want);
    return &p;
  }
  if (make_now && gathering_) {
    // Recorded for the workers; an empty entry stands for it for the rest of the dry run, so
    // that later picks of this image decide as they will in the real run.
    make(want);
    set.sizes[want].size = want;
    return nullptr;
  }
  if (make_now) {
    Tex t = make(want);
    if (!t.tex) return nullptr;
    set.wanted.erase(want);
    ++stats_.rasterised;
    t.last_used = now_;
    t.size = want;
    return &(set.sizes[want] = t);
  }
  // Meanwhile the nearest size made so far stands in.
  Tex* best = nullptr;
  float best_d = 0;
  for (auto& [k, t] : set.sizes) {
    const float d = std::fabs(std::log(static_cast<float>(k) / static_cast<float>(want)));
    if (!best || d < best_d) best = &t, best_d = d;
  }
  return use(*best);
}

Renderer::Image* Renderer::image_entry(eng::Log& log, const std::string& root, const std::string& image) {
  Image& img = images_[image];
  if (img.broken) return nullptr;
  if (img.loaded) return &img;
  img.loaded = true;
  const std::string path = root + "/assets/sprites/" + image;
  if (image.empty()) {
    img.broken = true;
    log.error("sprite with no image");
    return nullptr;
  }
  img.png = ends_with(image, ".png");
  if (img.png) {
    SDL_Surface* s = IMG_Load(path.c_str());
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(sdl_, s) : nullptr;
    if (!t) {
      log.error("sprite image \"" + image + "\" cannot be loaded (" + path + "): " + SDL_GetError());
      if (s) SDL_FreeSurface(s);
      img.broken = true;
      return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    img.png_tex = {t, s->w, s->h, now_};
    img.aspect = static_cast<float>(s->w) / static_cast<float>(s->h);
    SDL_FreeSurface(s);
    ++stats_.rasterised;
    return &img;
  }
  if (!eng::read_asset(path, img.svg) || img.svg.find("<svg") == std::string::npos) {
    log.error("sprite image \"" + image + "\" is missing or not an SVG file (" + path + ")");
    img.svg.clear();
    img.broken = true;
    return nullptr;
  }
  if (const std::string why = svg_over_budget(img.svg); !why.empty()) {
    log.error("sprite image \"" + image + "\" is refused, too costly to draw (" + path + "): " + why);
    img.svg.clear();
    img.broken = true;
    return nullptr;
  }
  float sw = 0, sh = 0;
  img.aspect = svg_size(img.svg, sw, sh) ? sw / sh : 1.0f;  // corrected by the first rasterisation
  return &img;
}

const Renderer::Tex* Renderer::image_texture(eng::Log& log, const std::string& root, const std::string& image, float w,
                                             float h, bool force, bool reserve) {
  Image* img = image_entry(log, root, image);
  if (!img) return nullptr;
  if (img->png) {
    img->png_tex.last_used = now_;
    return &img->png_tex;
  }
  // Rasterised wide enough that both sides cover the rectangle on screen.
  const float need = std::max(std::fabs(w), std::fabs(h) * img->aspect);
  const int want = raster_size(need);
  const Tex* t = pick(
      img->svg_sizes, want, kImageSlack, force, reserve,
      [&](int width) {
        if (!gathering_) return make_svg(log, root, image, *img, width);
        requests_.push_back({image, &img->svg, width, {}});
        return Tex{};
      },
      [&](int width) {
        deferred_.push_back({false, image, width, false});
      },
      [&](int width) {
        img->svg_sizes.pending.insert(width);
        img->svg_sizes.wanted.erase(width);
        workers_->add({image, img->svg, width});
        return true;
      });
  return img->broken || gathering_ ? nullptr : t;
}

Renderer::Tex Renderer::make_svg(eng::Log& log, const std::string& root, const std::string& image, Image& img,
                                 int width) {
  Tex out;
  Made m;
  auto ready = made_.find({image, width});
  if (ready != made_.end()) {
    m = std::move(ready->second);
    made_.erase(ready);
  } else {
    m.raster = rasterise(img.svg, width, m.error);
  }
  SDL_Surface* s = m.raster.get();
  if (!s) SDL_SetError("%s", m.error.c_str());
  if (s && s->w > 0 && s->h > 0) {
    out.tex = SDL_CreateTextureFromSurface(sdl_, s);
    out.w = s->w;
    out.h = s->h;
    img.aspect = static_cast<float>(s->w) / static_cast<float>(s->h);
  }
  if (!out.tex) {
    log.error("sprite image \"" + image + "\" cannot be drawn (" + root + "/assets/sprites/" + image +
              "): " + SDL_GetError());
    img.broken = true;
  } else {
    SDL_SetTextureBlendMode(out.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.tex, SDL_ScaleModeLinear);
  }
  return out;
}

void Renderer::take_background_rasters(eng::Log& log, const std::string& root) {
  if (!workers_) return;
  std::vector<Workers::Done> done = workers_->take();
  if (done.empty()) return;
  const auto start = std::chrono::steady_clock::now();
  size_t i = 0;
  for (; i < done.size(); ++i) {
    // At least one a frame, so a slow upload still gets through.
    if (i > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= kUploadBudget)
      break;
    Workers::Done& d = done[i];
    auto it = images_.find(d.image);
    if (it == images_.end() || it->second.broken) continue;  // evicted meanwhile
    Image& img = it->second;
    img.svg_sizes.pending.erase(d.width);
    if (img.svg_sizes.sizes.count(d.width)) continue;  // made on the spot meanwhile
    made_[{d.image, d.width}] = std::move(d.made);
    Tex t = make_svg(log, root, d.image, img, d.width);
    made_.clear();
    if (!t.tex) continue;
    t.last_used = now_;
    t.size = d.width;
    img.svg_sizes.sizes[d.width] = t;
    ++stats_.rasterised;
    ++stats_.background;
  }
  // The rest wait for the next frame.
  if (i < done.size()) {
    std::lock_guard lock(workers_->mu);
    for (; i < done.size(); ++i) workers_->done.push_back(std::move(done[i]));
  }
}

// The rasters and texts put off on the last frame (a scene's first) for what it did not show.
void Renderer::make_deferred(eng::Engine& e) {
  if (deferred_.empty()) return;
  std::vector<Deferred> list;
  list.swap(deferred_);
  auto entry = [&](const Deferred& d) -> std::pair<Sized*, Image*> {
    if (d.text) {
      auto it = texts_.find((d.bold ? "b\x1f" : "r\x1f") + d.key);
      return {it == texts_.end() ? nullptr : &it->second, nullptr};
    }
    auto it = images_.find(d.key);
    if (it == images_.end() || it->second.broken) return {nullptr, nullptr};
    return {&it->second.svg_sizes, &it->second};
  };
  for (const Deferred& d : list) {
    auto [set, img] = entry(d);
    auto t = set ? set->sizes.find(d.size) : decltype(set->sizes.end()){};
    if (img && t != set->sizes.end() && t->second.deferred) requests_.push_back({d.key, &img->svg, d.size, {}});
  }
  make_gathered();
  for (const Deferred& d : list) {
    auto [set, img] = entry(d);
    if (!set) continue;
    auto t = set->sizes.find(d.size);
    if (t == set->sizes.end() || !t->second.deferred) continue;  // made meanwhile for something shown
    Tex made =
        d.text ? make_text(e.log(), d.key, d.size, d.bold) : make_svg(e.log(), e.config().root, d.key, *img, d.size);
    if (!made.tex) {
      set->sizes.erase(t);
      continue;
    }
    made.last_used = t->second.last_used;
    made.size = d.size;
    t->second = made;
    ++stats_.rasterised;
  }
  made_.clear();
}

Raster Renderer::rasterise(const std::string& svg, int width, std::string& error) const {
  if (memo_)
    if (Raster r = memo_->load(svg, width)) return r;
  Raster out;
  if (cache_) out = cache_->load(svg, width);
  if (!out) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) {
      error = SDL_GetError();
      return out;
    }
    out = Raster(s);
    if (cache_ && s->w > 0 && s->h > 0) cache_->store(svg, width, s);
  }
  if (memo_) memo_->store(svg, width, out.get());
  return out;
}

void Renderer::make_gathered() {
  const size_t n = requests_.size();
  if (n == 0) return;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < n;) {
      Request& r = requests_[i];
      r.made.raster = rasterise(*r.svg, r.width, r.made.error);
    }
  };
#ifdef __EMSCRIPTEN__
  const size_t helpers = 0;  // the page has one thread (no cross-origin isolation needed)
#else
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t helpers = std::min<size_t>(n - 1, std::min(cores, kMaxRasterThreads) - 1);
#endif
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back([&] {
        work();
        SDL_TLSCleanup();  // SDL's per-thread error text
      });
    } catch (const std::system_error&) {
      break;  // no more threads: the rest is done here
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  for (Request& r : requests_) made_[{r.image, r.width}] = std::move(r.made);
  requests_.clear();
}

const Renderer::Tex* Renderer::runtime_texture(eng::Engine& e, eng::TextureId id) {
  const eng::TextureData* d = e.textures().get(id);
  auto it = runtime_.find(id);
  if (!d || d->width <= 0 || d->height <= 0 ||
      d->rgba.size() < static_cast<size_t>(d->width) * static_cast<size_t>(d->height) * 4) {
    if (it != runtime_.end()) {
      free_tex(it->second.t);
      runtime_.erase(it);
    }
    return nullptr;
  }
  if (it == runtime_.end()) it = runtime_.emplace(id, RuntimeTex{}).first;
  RuntimeTex& r = it->second;
  if (!r.t.tex || r.version != d->version || r.t.w != d->width || r.t.h != d->height) {
    if (r.t.tex && (r.t.w != d->width || r.t.h != d->height)) free_tex(r.t);
    if (!r.t.tex) {
      r.t.tex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, d->width, d->height);
      if (!r.t.tex) {
        e.log().error("run-time texture " + std::to_string(id) + " cannot be uploaded: " + SDL_GetError());
        runtime_.erase(it);
        return nullptr;
      }
      r.t.w = d->width;
      r.t.h = d->height;
      SDL_SetTextureBlendMode(r.t.tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(r.t.tex, SDL_ScaleModeLinear);
    }
    SDL_UpdateTexture(r.t.tex, nullptr, d->rgba.data(), d->width * 4);
    ++tex_changes_;
    r.version = d->version;
    ++stats_.rasterised;
  }
  r.t.last_used = now_;
  return &r.t;
}

TTF_Font* Renderer::font(eng::Log& log, bool bold) {
  const int i = bold ? 1 : 0;
  if (!ttf_tried_) {  // on the first text, so a first frame without text skips FreeType
    ttf_tried_ = true;
    std::string why;
    ttf_ = ttf_api(&why);
    ttf_ok_ = ttf_ && ttf_->TTF_Init() == 0;
    if (!ttf_ok_)
      log.error("fonts cannot be used: " + (ttf_ ? std::string(TTF_GetError()) : why) + "; text is not drawn");
  }
  if (fonts_[i] || font_failed_[i] || !ttf_ok_) return fonts_[i];
  std::string path = font_dir_ + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
  fonts_[i] = ttf_->TTF_OpenFont(path.c_str(), 32);
  if (!fonts_[i] && bold) {  // bold falls back to the regular face
    fonts_[i] = font(log, false) ? ttf_->TTF_OpenFont((font_dir_ + "/DejaVuSans.ttf").c_str(), 32) : nullptr;
    if (fonts_[i]) ttf_->TTF_SetFontStyle(fonts_[i], TTF_STYLE_BOLD);
  }
  if (!fonts_[i]) {
    font_failed_[i] = true;
    log.error("font " + path + " cannot be opened: " + TTF_GetError() + "; text is not drawn");
    return nullptr;
  }
  ttf_->TTF_SetFontWrappedAlign(fonts_[i], TTF_WRAPPED_ALIGN_CENTER);
  return fonts_[i];
}

const Renderer::Tex* Renderer::text_texture(eng::Log& log, const std::string& text, int px, bool bold, bool reserve) {
  if (!reserve && !font(log, bold)) return nullptr;  // a text put off does not open the font yet
  Sized& set = texts_[(bold ? "b\x1f" : "r\x1f") + text];
  return pick(
      set, px, 1.0f, false, reserve, [&](int size) { return make_text(log, text, size, bold); },
      [&](int size) {
        deferred_.push_back({true, text, size, bold});
      },
      [](int) { return false; });
}

Renderer::Tex Renderer::make_text(eng::Log& log, const std::string& text, int size, bool bold) {
  Tex out;
  TTF_Font* f = font(log, bold);
  if (!f) return out;
  ttf_->TTF_SetFontSize(f, size);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = text.find('\n') == std::string::npos
                       ? ttf_->TTF_RenderUTF8_Blended(f, text.c_str(), white)
                       : ttf_->TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
  if (s) {
    out.tex = SDL_CreateTextureFromSurface(sdl_, s);
    out.w = s->w;
    out.h = s->h;
    SDL_FreeSurface(s);
  }
  if (out.tex) {
    SDL_SetTextureBlendMode(out.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.tex, SDL_ScaleModeLinear);
  }
  return out;
}

void Renderer::evict(double now) {
  auto stale = [&](const Tex& t) { return now - t.last_used > kEvictAfter; };
  for (auto it = images_.begin(); it != images_.end();) {
    Image& img = it->second;
    auto& sizes = img.svg_sizes.sizes;
    double newest = 0;
    for (auto& [k, t] : sizes) newest = std::max(newest, t.last_used);
    for (auto s = sizes.begin(); s != sizes.end();) {
      const Tex& t = s->second;
      if (stale(t) && (t.last_used < scene_started_ || t.last_used < newest)) {
        free_tex(s->second);
        s = sizes.erase(s);
        ++stats_.evicted;
      } else {
        ++s;
      }
    }
    std::erase_if(img.svg_sizes.wanted, [&](const auto& w) { return now - w.second.second > kWantedGap; });
    if (img.png_tex.tex && stale(img.png_tex) && img.png_tex.last_used < scene_started_) {
      free_tex(img.png_tex);
      ++stats_.evicted;
      img.loaded = false;  // loaded again when next drawn
    }
    // Broken images stay listed so that they are reported once.
    if (!img.broken && sizes.empty() && !img.png_tex.tex) it = images_.erase(it);
    else ++it;
  }
  for (auto it = texts_.begin(); it != texts_.end();) {
    auto& sizes = it->second.sizes;
    for (auto s = sizes.begin(); s != sizes.end();) {
      if (stale(s->second)) {
        free_tex(s->second);
        s = sizes.erase(s);
        ++stats_.evicted;
      } else {
        ++s;
      }
    }
    std::erase_if(it->second.wanted, [&](const auto& w) { return now - w.second.second > kWantedGap; });
    it = sizes.empty() && it->second.wanted.empty() ? texts_.erase(it) : std::next(it);
  }
  for (auto it = runtime_.begin(); it != runtime_.end();) {
    if (stale(it->second.t)) {
      free_tex(it->second.t);
      it = runtime_.erase(it);
      ++stats_.evicted;
    } else {
      ++it;
    }
  }
}

// --- drawing ---

void Renderer::draw_sprite(eng::Engine& e, const eng::Object& o) {
  const eng::Sprite& s = *o.sprite;
  const Axes ax = axes_of(o);
  const float w = s.size.x * ax.sx * ppu_, h = s.size.y * ax.sy * ppu_;
  if (!(w > 0.01f && h > 0.01f)) return;
  const eng::Vec3 sp = e.camera().world_to_screen(o.position());
  const Placement p = place({sp.x, sp.y}, w, h, s.pivot, ax, s.flip_x, s.flip_y);
  if (beyond_reach(p)) {
    ++stats_.culled;
    return;
  }
  const bool hidden = is_hidden(p, s.color);
  if (s.texture && gathering_) return;
  const Tex* t = s.texture ? runtime_texture(e, s.texture)
                           : image_texture(e.log(), e.config().root, s.image, w, h, false, hidden && scene_starts_);
  if (hidden) return;
  if (!t) {
#ifndef NDEBUG
    if (!s.texture) draw_whole(magenta(), p);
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
  if (beyond_reach(p)) {
    ++stats_.culled;
    return;
  }
  const bool hidden = is_hidden(p, s.color);
  const float tw = s.tile.x * ax.sx * ppu_, th = s.tile.y * ax.sy * ppu_;
  const Tex* t = image_texture(e.log(), e.config().root, s.image, tw, th, false, hidden && scene_starts_);
  if (hidden) return;
  if (!t) {
#ifndef NDEBUG
    draw_whole(magenta(), p);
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
  Image* img = image_entry(e.log(), e.config().root, em.image);
  const float aspect = img ? img->aspect : 1.0f;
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
    if (beyond_reach(p)) {
      ++stats_.culled;
      continue;
    }
    const float fade = std::clamp(1.0f - pt.age / pt.life, 0.0f, 1.0f);
    const bool hidden = is_hidden(p, em.color, fade);
    const Tex* t = image_texture(e.log(), e.config().root, em.image, w, h, false, hidden && scene_starts_);
    if (hidden) continue;
    if (!t) {
#ifndef NDEBUG
      draw_whole(magenta(), p);
#endif
      continue;
    }
    if (set_mods(t->tex, em.color, fade)) draw_whole(*t, p);
  }
}

void Renderer::draw_text(eng::Engine& e, const eng::Object& o) {
  const eng::Text& tx = *o.text;
  if (tx.text.empty() || gathering_) return;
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
      text_texture(e.log(), tx.text, px, tx.bold, true);
      return;
    }
  }
  const Tex* t = text_texture(e.log(), tx.text, px, tx.bold);
  if (!t) return;
  // A stand-in of another size is scaled to the size wanted; x follows the object's x scale.
  const float k = want / static_cast<float>(t->size);
  const float h = static_cast<float>(t->h) * k, w = static_cast<float>(t->w) * k * (ax.sx / ax.sy);
  const Placement p = place({sp.x, sp.y}, w, h, {0.5f, 0.5f}, ax, false, false);
  if (off_view(p)) {
    ++stats_.culled;
    return;
  }
  if (set_mods(t->tex, tx.color)) draw_whole(*t, p);
}

bool Renderer::preload(eng::Engine& e, double budget) {
  const eng::Camera& cam = e.camera();
  const float ppu = cam.pixels_per_unit();
  const Uint64 start = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  // Spread over frames, only what was never made: an image already drawn has its size, and a
  // sprite caught mid-tween must not be forced at a passing size.
  const bool only_new = budget >= 0;
  auto wanted = [&](const std::string& image) {
    if (!only_new) return true;
    auto it = images_.find(image);
    return it == images_.end() || (!it->second.png && it->second.svg_sizes.sizes.empty());
  };
  for (const eng::Object* o : e.world().objects()) {
    if (budget >= 0 && static_cast<double>(SDL_GetPerformanceCounter() - start) / freq >= budget) return false;
    if (o->destroy_pending()) continue;
    Axes ax = axes_of(*o);
    if (!(ax.sx > 1e-3f)) ax.sx = 1;  // not shown yet (a pop-in starts at scale 0)
    if (!(ax.sy > 1e-3f)) ax.sy = 1;
    if (o->sprite && !o->sprite->texture) {
      const float w = o->sprite->size.x * ax.sx * ppu, h = o->sprite->size.y * ax.sy * ppu;
      if (w > 0.01f && h > 0.01f) {
        if (wanted(o->sprite->image)) image_texture(e.log(), e.config().root, o->sprite->image, w, h, true);
        if (o->animator)
          for (const std::string& f : o->animator->frames)
            if (wanted(f)) image_texture(e.log(), e.config().root, f, w, h, true);
      }
    }
    if (o->tiled && o->tiled->tile.x > 0 && o->tiled->tile.y > 0 && wanted(o->tiled->image))
      image_texture(e.log(), e.config().root, o->tiled->image, o->tiled->tile.x * ax.sx * ppu,
                    o->tiled->tile.y * ax.sy * ppu, true);
    if (o->emitter) {
      const float side = o->emitter->size * ppu;
      if (side > 0.01f && wanted(o->emitter->image))
        image_texture(e.log(), e.config().root, o->emitter->image, side, side, true);
    }
  }
  return true;
}

void Renderer::draw(eng::Engine& e) {
  build(e);
  issue();
}

bool Renderer::draw_if_changed(eng::Engine& e) {
  build(e);
  if (drawn_valid_ && frame_ == drawn_) return false;
  issue();
  std::swap(drawn_, frame_);
  drawn_valid_ = true;
  return true;
}

void Renderer::issue() {
  const Frame& f = frame_;
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl_, kBarColour.r, kBarColour.g, kBarColour.b, kBarColour.a);
  SDL_RenderClear(sdl_);
  // A white texture tinted to the background: drawn with the sprites' shader, so a GL driver
  // that compiles shaders on first use (llvmpipe: ~5 ms) compiles no extra one for a fill.
  if (const Tex& w = white(); w.tex) {
    SDL_SetTextureColorMod(w.tex, f.bg_r, f.bg_g, f.bg_b);
    SDL_SetTextureAlphaMod(w.tex, 255);
    SDL_RenderCopy(sdl_, w.tex, nullptr, &f.clip);
  } else {
    SDL_SetRenderDrawColor(sdl_, f.bg_r, f.bg_g, f.bg_b, 255);
    SDL_RenderFillRect(sdl_, &f.clip);
  }
  SDL_RenderSetClipRect(sdl_, &f.clip);
  for (const Quad& q : f.quads) {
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
  now_ = e.real_time();
  const eng::Camera& cam = e.camera();
  ppu_ = cam.pixels_per_unit();

  make_deferred(e);
  take_background_rasters(e.log(), e.config().root);
  const bool scene_starts = first_frame_ || e.scene_name() != scene_;
  scene_starts_ = scene_starts;
  if (scene_starts) {
    first_frame_ = false;
    scene_ = e.scene_name();
    scene_started_ = now_;
    preload_due_ = true;
  } else if (preload_due_) {
    constexpr double kPreloadBudget = 0.004;  // seconds a frame: well inside a 60 Hz frame
    preload_due_ = !preload(e, kPreloadBudget);
  }
  if (now_ - last_evict_ >= 1.0 || now_ < last_evict_) {
    last_evict_ = now_;
    evict(now_);
  }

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
    if (o->tiled) items.push_back({o->tiled->order, o->order, kTiled, o});
    if (o->sprite) items.push_back({o->sprite->order, o->order, kSprite, o});
    if (o->emitter && !o->emitter->particles().empty()) items.push_back({o->emitter->order, o->order, kParticles, o});
    if (o->text && !o->text->text.empty()) items.push_back({o->text->order, o->order, kText, o});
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
    gathering_ = true;
    run();
    gathering_ = false;
    for (auto& [name, img] : images_) std::erase_if(img.svg_sizes.sizes, [](const auto& kv) { return !kv.second.tex; });
    for (auto& [key, set] : texts_) std::erase_if(set.sizes, [](const auto& kv) { return !kv.second.tex; });
    stats_.draws = stats_.culled = 0;
    make_gathered();
  }
  run();
  made_.clear();  // (anything made for the dry run but not drawn after all)
  scene_starts_ = false;
  frame_.textures = tex_changes_;
}

}  // namespace sdl
