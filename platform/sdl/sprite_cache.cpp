#include "platform/sdl/sprite_cache.h"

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
#include <vector>

#include "platform/core/asset_file.h"
#include "platform/core/engine.h"
#include "platform/sdl/lib_loader.h"
#include "platform/sdl/placement.h"
#include "platform/sdl/svg_size.h"

namespace sdl {

namespace {

constexpr double kEvictAfter = 5.0;   // seconds unused
constexpr double kWantedFor = 0.25;   // seconds a new size is asked for before it is made
constexpr double kWantedGap = 0.5;    // a longer pause starts the count again
constexpr float kImageSlack = 1.42f;  // a cached size up to this much larger is used as is
constexpr int kMaxRaster = 4096;
[[maybe_unused]] constexpr unsigned kMaxRasterThreads = 8;
[[maybe_unused]] constexpr unsigned kBackgroundThreads = 2;  // rasterising while the game runs on
constexpr double kUploadBudget = 0.003;                      // seconds a frame of finished rasters made textures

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

int SpriteCache::raster_size(float pixels) {
  const float l = std::clamp(pixels, 1.0f, static_cast<float>(kMaxRaster));
  if (l <= 16) return 16;
  const float k = std::ceil(8.0f * std::log2(l / 16.0f) - 1e-4f);
  return std::min(kMaxRaster, static_cast<int>(std::ceil(16.0f * std::exp2(k / 8.0f) - 1e-3f)));
}

// Worker threads rasterising SVGs for a window's renderer while frames go on. Jobs own their SVG
// bytes, so an image evicted meanwhile leaves nothing dangling; its raster is dropped when taken.
struct SpriteCache::Workers {
  struct Job {
    std::string image, svg;
    int width;
  };
  struct Done {
    std::string image;
    int width;
    Made made;
  };
  explicit Workers(const SpriteCache& r) {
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
  void run(const SpriteCache& r) {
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

SpriteCache::SpriteCache(SDL_Renderer* sdl, std::string font_dir) : sdl_(sdl), font_dir_(std::move(font_dir)) {
  if (font_dir_.empty()) font_dir_ = default_font_dir();
  // SDL shares one SDL_PixelFormat among the surfaces of a format, made by whichever thread asks
  // first and freed with the last surface. The format of the rasters (SDL_image's SVG surfaces,
  // the raster cache's) is made here, on the main thread before any worker starts, and kept for
  // good: a worker reading it then reads what was written before it was started, which the
  // thread start orders for every tool, not only through SDL's own spinlock.
  [[maybe_unused]] static SDL_PixelFormat* const kept_raster_format = SDL_AllocFormat(SDL_PIXELFORMAT_ABGR8888);
}

void SpriteCache::set_background_rasters(bool on) {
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

SpriteCache::~SpriteCache() {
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

void SpriteCache::free_tex(Tex& t) {
  if (t.tex) {
    SDL_DestroyTexture(t.tex);
    ++tex_changes_;
  }
  t = Tex{};
}

size_t SpriteCache::cached_textures() const {
  size_t n = 0;
  auto made = [](const Sized& set) {
    return static_cast<size_t>(
        std::count_if(set.sizes.begin(), set.sizes.end(), [](const auto& kv) { return kv.second.tex; }));
  };
  for (const auto& [name, img] : images_) n += (img.png_tex.tex ? 1 : 0) + made(img.svg_sizes);
  for (const auto& [k, set] : texts_) n += made(set);
  return n + runtime_.size();
}

// A side x side texture of one opaque colour, into `t` (left empty when SDL fails).
void SpriteCache::make_solid(Tex& t, int side, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  t.tex = SDL_CreateTextureFromSurface(sdl_, s);
  t.w = t.h = side;
  SDL_FreeSurface(s);
}

const SpriteCache::Tex& SpriteCache::magenta() {
  if (!magenta_.tex) make_solid(magenta_, 4, 255, 0, 255);
  return magenta_;
}

// A small white texture, tinted to paint the view's background and the bars (see draw). Blended
// and filtered as the sprites are: a GL driver that compiles a shader for each blend and filter
// (llvmpipe: 35-60 ms each on a cold start) then compiles none of its own for it.
const SpriteCache::Tex& SpriteCache::white() {
  if (!white_.tex) {
    make_solid(white_, 3, 255, 255, 255);
    if (white_.tex) {
      SDL_SetTextureBlendMode(white_.tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(white_.tex, SDL_ScaleModeLinear);
    }
  }
  return white_;
}

void SpriteCache::begin_frame(eng::Engine& e) {
  now_ = e.real_time();
  make_deferred(e);
  take_background_rasters(e.log(), e.config().root);
}

void SpriteCache::scene_started() { scene_started_ = now_; }

void SpriteCache::evict_due() {
  if (now_ - last_evict_ >= 1.0 || now_ < last_evict_) {
    last_evict_ = now_;
    evict(now_);
  }
}

void SpriteCache::finish_gathering() {
  gathering_ = false;
  for (auto& [name, img] : images_) std::erase_if(img.svg_sizes.sizes, [](const auto& kv) { return !kv.second.tex; });
  for (auto& [key, set] : texts_) std::erase_if(set.sizes, [](const auto& kv) { return !kv.second.tex; });
  make_gathered();
}

float SpriteCache::image_aspect(eng::Log& log, const std::string& root, const std::string& image) {
  const Image* img = image_entry(log, root, image);
  return img ? img->aspect : 1.0f;
}

bool SpriteCache::asked_long_enough(Sized& set, int want) {
  auto w = set.wanted.find(want);
  if (w == set.wanted.end() || now_ - w->second.second > kWantedGap) {
    set.wanted[want] = {now_, now_};
    return false;
  }
  w->second.second = now_;
  return now_ - w->second.first >= kWantedFor;
}

template <class Make, class Defer, class Later>
const SpriteCache::Tex* SpriteCache::pick(Sized& set, int want, float max_ratio, bool force, bool reserve, Make make,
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
    ++counts_.rasterised;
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
    ++counts_.rasterised;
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

SpriteCache::Image* SpriteCache::image_entry(eng::Log& log, const std::string& root, const std::string& image) {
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
    ++counts_.rasterised;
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

const SpriteCache::Tex* SpriteCache::image_texture(eng::Log& log, const std::string& root, const std::string& image,
                                                   float w, float h, bool force, bool reserve) {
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

SpriteCache::Tex SpriteCache::make_svg(eng::Log& log, const std::string& root, const std::string& image, Image& img,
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

void SpriteCache::take_background_rasters(eng::Log& log, const std::string& root) {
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
    ++counts_.rasterised;
    ++counts_.background;
  }
  // The rest wait for the next frame.
  if (i < done.size()) {
    std::lock_guard lock(workers_->mu);
    for (; i < done.size(); ++i) workers_->done.push_back(std::move(done[i]));
  }
}

// The rasters and texts put off on the last frame (a scene's first) for what it did not show.
void SpriteCache::make_deferred(eng::Engine& e) {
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
    ++counts_.rasterised;
  }
  made_.clear();
}

Raster SpriteCache::rasterise(const std::string& svg, int width, std::string& error) const {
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

void SpriteCache::make_gathered() {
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

const SpriteCache::Tex* SpriteCache::runtime_texture(eng::Engine& e, eng::TextureId id) {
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
    ++counts_.rasterised;
  }
  r.t.last_used = now_;
  return &r.t;
}

TTF_Font* SpriteCache::font(eng::Log& log, bool bold) {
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

const SpriteCache::Tex* SpriteCache::text_texture(eng::Log& log, const std::string& text, int px, bool bold,
                                                  bool reserve) {
  if (!reserve && !font(log, bold)) return nullptr;  // a text put off does not open the font yet
  Sized& set = texts_[(bold ? "b\x1f" : "r\x1f") + text];
  return pick(
      set, px, 1.0f, false, reserve, [&](int size) { return make_text(log, text, size, bold); },
      [&](int size) {
        deferred_.push_back({true, text, size, bold});
      },
      [](int) { return false; });
}

SpriteCache::Tex SpriteCache::make_text(eng::Log& log, const std::string& text, int size, bool bold) {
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

void SpriteCache::evict(double now) {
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
        ++counts_.evicted;
      } else {
        ++s;
      }
    }
    std::erase_if(img.svg_sizes.wanted, [&](const auto& w) { return now - w.second.second > kWantedGap; });
    if (img.png_tex.tex && stale(img.png_tex) && img.png_tex.last_used < scene_started_) {
      free_tex(img.png_tex);
      ++counts_.evicted;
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
        ++counts_.evicted;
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
      ++counts_.evicted;
    } else {
      ++it;
    }
  }
}

bool SpriteCache::preload(eng::Engine& e, double budget) {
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

}  // namespace sdl
