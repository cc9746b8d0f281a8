#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL_image.h>

#include <chrono>
#include <thread>
#include <utility>

#include "platform/core/engine.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/png_write.h"
#include "platform/sdl/raster_cache.h"
#include "platform/sdl/renderer.h"

namespace sdl {

SdlBackend::SdlBackend(WindowOptions opt) : opt_(std::move(opt)) {}

SdlBackend::~SdlBackend() {
  mixer_.reset();
  renderer_.reset();  // its textures belong to the SDL renderer
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlBackend::init(eng::Engine& engine, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: no video (") + SDL_GetError() + ")";
    return false;
  }
  video_ = true;
  // A mouse click stays a mouse click (Android would also make a touch of it); the mouse events
  // SDL makes up from touches are dropped in poll().
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (opt_.width <= 0 || opt_.height <= 0) {
    error = "cannot open a window of " + std::to_string(opt_.width) + "x" + std::to_string(opt_.height);
    return false;
  }
  window_ = SDL_CreateWindow(opt_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt_.width,
                             opt_.height, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  if (!opt_.software) {
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (opt_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  }
  if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info;
  vsync_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 20 &&
      mode.refresh_rate <= 500)
    tick_ = 1.0 / mode.refresh_rate;
  last_tick_ = SDL_GetPerformanceCounter();
  renderer_ = std::make_unique<Renderer>(sdl_);
  renderer_->set_background_rasters(true);  // a resize never stalls a frame
  // A moving corner of a still room redraws that corner (SDL's software renderer draws the whole
  // frame: its scaled blits are not the same under every clip rectangle).
  renderer_->set_partial_redraw((info.flags & SDL_RENDERER_SOFTWARE) == 0 &&
                                (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0);
  if (!opt_.raster_cache.empty()) {
    auto cache = std::make_unique<RasterCache>(opt_.raster_cache);
    if (!opt_.raster_seed.empty()) cache->set_seed(opt_.raster_seed);
    renderer_->set_raster_cache(std::move(cache));
  }
  update_screen(engine);
  engine.log().info("video: " + renderer_name() + " renderer, " + std::to_string(out_w_) + "x" +
                    std::to_string(out_h_) + " pixels");
  // The sound device opens once the first frame is up (see poll), so the first picture comes first.
  if (opt_.sound) mixer_ = std::make_unique<MixerAudio>(engine.log(), false);
  return true;
}

std::string SdlBackend::renderer_name() const {
  SDL_RendererInfo info;
  if (!sdl_ || SDL_GetRendererInfo(sdl_, &info) != 0) return "no";
  return info.name;
}

eng::AudioOut* SdlBackend::audio_out() { return mixer_ ? mixer_.get() : nullptr; }

void SdlBackend::update_screen(eng::Engine& engine) {
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (SDL_GetRendererOutputSize(sdl_, &pw, &ph) != 0 || pw <= 0 || ph <= 0) {
    pw = ww;
    ph = wh;
  }
  out_w_ = pw;
  out_h_ = ph;
  scale_x_ = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
  scale_y_ = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.0f;
  if (pw > 0 && ph > 0) engine.camera().set_screen(pw, ph);
}

int SdlBackend::finger_slot(SDL_FingerID id, bool down) {
  auto it = fingers_.find(id);
  if (it != fingers_.end()) return it->second;
  if (!down) return -1;
  int n = 0;
  for (bool taken = true; taken; ++n) {
    taken = false;
    for (const auto& [fid, slot] : fingers_)
      if (slot == n) taken = true;
    if (!taken) break;
  }
  fingers_[id] = n;
  return n;
}

void SdlBackend::poll(eng::Engine& engine) {
  if (!window_) return;
  if (presented_ && mixer_ && (had_input_ || !opt_.sound_after_input)) mixer_->open_device();
  eng::Input& in = engine.input();
  touched_ = 0;
  away_ = 0;
  for (auto r : {eng::PauseReason::Minimised, eng::PauseReason::Hidden, eng::PauseReason::Unfocused,
                 eng::PauseReason::Background})
    if (engine.pause().holds(r)) away_ |= static_cast<uint8_t>(r);
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_FINGERDOWN || ev.type == SDL_KEYDOWN) {
      // After a gesture the browser lets the page start its audio (its activation is sticky).
      if (!had_input_ && presented_ && mixer_ && opt_.sound_after_input) mixer_->open_device();
      had_input_ = true;
    }
    switch (ev.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        engine.app().quit();
        break;
      case SDL_RENDER_TARGETS_RESET:  // the kept picture is gone (a driver's reset)
      case SDL_RENDER_DEVICE_RESET:
        renderer_->invalidate();
        break;
      case SDL_WINDOWEVENT:
        window_event(engine, ev.window);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        background(engine, eng::PauseReason::Background, true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        background(engine, eng::PauseReason::Background, false);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        if (down) background(engine, eng::PauseReason::Unfocused, false);  // a click: the player is here
        if (down == mouse_down_) break;  // a lost release (focus change) or a doubled press
        mouse_down_ = down;
        in.push({down ? eng::PointerEvent::Down : eng::PointerEvent::Up, 0, static_cast<float>(ev.button.x) * scale_x_,
                 static_cast<float>(ev.button.y) * scale_y_});
        break;
      }
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        in.push({eng::PointerEvent::Move, 0, static_cast<float>(ev.motion.x) * scale_x_,
                 static_cast<float>(ev.motion.y) * scale_y_});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const bool down = ev.type == SDL_FINGERDOWN;
        if (down) background(engine, eng::PauseReason::Unfocused, false);
        const int slot = finger_slot(ev.tfinger.fingerId, down);
        if (slot < 0) break;
        const eng::PointerEvent::Type type = down                      ? eng::PointerEvent::Down
                                             : ev.type == SDL_FINGERUP ? eng::PointerEvent::Up
                                                                       : eng::PointerEvent::Move;
        in.push({type, slot, ev.tfinger.x * static_cast<float>(out_w_), ev.tfinger.y * static_cast<float>(out_h_)});
        if (ev.type == SDL_FINGERUP) fingers_.erase(ev.tfinger.fingerId);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Scancode sc = ev.key.keysym.scancode;
        if (sc != SDL_SCANCODE_ESCAPE && sc != SDL_SCANCODE_AC_BACK) break;
        if (ev.type == SDL_KEYDOWN && ev.key.repeat) break;
        in.push_back_key(ev.type == SDL_KEYDOWN);
        break;
      }
      default:
        break;
    }
  }
  apply_background(engine);
  update_screen(engine);
  update_shown();
  if (in.cursor_visible() != cursor_shown_) {
    cursor_shown_ = in.cursor_visible();
    SDL_ShowCursor(cursor_shown_ ? SDL_ENABLE : SDL_DISABLE);
  }
}

void SdlBackend::window_event(eng::Engine& engine, const SDL_WindowEvent& ev) {
  using eng::PauseReason;
  // What was on screen may be gone after these: the next frame is drawn whatever it shows.
  if (ev.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.event == SDL_WINDOWEVENT_EXPOSED ||
      ev.event == SDL_WINDOWEVENT_SHOWN || ev.event == SDL_WINDOWEVENT_RESTORED ||
      ev.event == SDL_WINDOWEVENT_MAXIMIZED)
    renderer_->invalidate();
  switch (ev.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      update_screen(engine);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      exposed_ = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      background(engine, PauseReason::Minimised, true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      background(engine, PauseReason::Minimised, false);
      // The focus went with the minimise; a window restored is the player's again, even where
      // no window manager hands the focus back.
      background(engine, PauseReason::Unfocused, false);
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      background(engine, PauseReason::Hidden, true);
      break;
    case SDL_WINDOWEVENT_SHOWN:
      background(engine, PauseReason::Hidden, false);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      background(engine, PauseReason::Unfocused, true);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      background(engine, PauseReason::Unfocused, false);
      break;
    default:
      break;
  }
}

void SdlBackend::background(eng::Engine&, eng::PauseReason reason, bool on) {
  const auto bit = static_cast<uint8_t>(reason);
  touched_ |= bit;
  away_ = static_cast<uint8_t>(on ? away_ | bit : away_ & ~bit);
}

// What the window's events of one poll say, as one change: a new window's shown-hidden-shown,
// or a focus lost and found within a frame, pauses nothing.
void SdlBackend::apply_background(eng::Engine& engine) {
  if (!opt_.pause_in_background) return;
  for (auto r : {eng::PauseReason::Minimised, eng::PauseReason::Hidden, eng::PauseReason::Unfocused,
                 eng::PauseReason::Background}) {
    const auto bit = static_cast<uint8_t>(r);
    if (touched_ & bit) engine.pause().set(r, (away_ & bit) != 0);
  }
}

void SdlBackend::update_shown() {
  const bool hidden = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
  if (hidden_ && !hidden) renderer_->invalidate();
  hidden_ = hidden;
}

void SdlBackend::present(eng::Engine& engine) {
  presented_last_ = false;
  if (!sdl_) return;
  // In the background nothing is drawn, unless the window system lost the picture.
  if (engine.paused() && !std::exchange(exposed_, false)) return;
  exposed_ = false;
  // Minimised or hidden (also when not paused: a play script's window), nothing is drawn either.
  if (hidden_ || !renderer_->draw_if_changed(engine)) return;
  SDL_RenderPresent(sdl_);
  presented_ = presented_last_ = true;
}

void SdlBackend::wait_for_tick() {
#ifdef __EMSCRIPTEN__
  return;  // the browser's animation frames pace the page; its main thread must not sleep
#endif
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const uint64_t period = static_cast<uint64_t>(tick_ * freq);
  const uint64_t target = last_tick_ + period;
  uint64_t now = SDL_GetPerformanceCounter();
  // A present that vsync held back has already waited for this tick (a quarter period of slack
  // for the display's clock against ours).
  if (presented_last_ && vsync_ && now + period / 4 >= target) {
    last_tick_ = now;
    return;
  }
  if (now >= target) {
    last_tick_ = now;  // late: the next period counts from now
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(target - now) / freq));
  last_tick_ = target;
}

bool SdlBackend::screenshot(eng::Engine& engine, const std::string& path, std::string& error) {
  if (!sdl_) {
    error = "no window to take a screenshot of";
    return false;
  }
  renderer_->draw(engine);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = std::string("cannot make a surface for the screenshot: ") + SDL_GetError();
    return false;
  }
  bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
  if (!ok) error = std::string("cannot read the frame back: ") + SDL_GetError();
  if (ok) ok = save_png(s, path, error);
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace sdl
