// The window back end: an SDL2 window, its renderer (hardware when there is a GPU, SDL's software
// renderer otherwise), mouse, touch and keys into the engine's input, sound through SDL_mixer.
//
// - Window: 1280x720 by default, resizable, optionally full screen (desktop resolution), high-DPI
//   aware: the camera's screen is the renderer's output size in pixels, and mouse coordinates
//   (in window points) are scaled to pixels.
// - Pointer: the left mouse button is finger 0; touches get the lowest free finger number from
//   their first contact (normalised touch coordinates become pixels). The mouse events SDL makes
//   up from touches are ignored, so a touch counts once.
// - Keys: Escape and the Android back key (AC_BACK) are the back key: pushed down on a key press
//   (not on repeats) and up on release.
// - A closed window (SDL_QUIT) asks the app to quit; a resized one sets the camera's screen.
// - Background: a minimised, hidden or unfocused window and an app going to the background
//   (SDL_APP_WILLENTERBACKGROUND) pause the game (engine.pause(), platform/core/pause.h) until they
//   are undone (a restore or a click in the window also counts as the focus back); a poll's
//   events count as one change. Paused, present() draws nothing but a frame the window system
//   lost (exposed).
//   Off (pause_in_background false) for play scripts, so that a real window's focus does not
//   change what a script sees; a script pauses with `focus off`.
// - The cursor shows while input().cursor_visible().
// - Frames: present() draws and presents only when the picture changed since the last one
//   presented (see Renderer::draw_if_changed), and nothing at all while the window is minimised
//   or hidden. wait_for_tick() then paces the loop at the display's refresh rate: after a present
//   that vsync already held back it returns at once; otherwise (nothing presented, no vsync from
//   the driver, SDL_RENDER_VSYNC=0) it sleeps until one refresh period after the last tick.
// - screenshot() draws the current frame again into the back buffer and reads it back, since
//   after SDL_RenderPresent the back buffer's content is undefined; the world has not changed
//   since the last present, so this is the last frame drawn.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/pause.h"

namespace eng {
class Engine;
class AudioOut;
}  // namespace eng

namespace sdl {

class Renderer;
class MixerAudio;

struct WindowOptions {
  int width = 1280, height = 720;  // window points; ignored when full screen
  bool fullscreen = false;         // the desktop's resolution
  bool vsync = true;
  bool software = false;            // SDL's software renderer even when there is a GPU
  bool sound = true;                // false: no mixer, silent
  bool pause_in_background = true;  // the window's and the OS's background events pause the game
  bool sound_after_input = false;   // the sound device waits for the first press or key (browsers)
  std::string raster_cache;         // folder of the SVG raster cache; empty: none
  std::string raster_seed;          // a read-only one made at build time; empty: none
  std::string title = "Tidy Home";
};

class SdlBackend : public eng::Backend {
 public:
  explicit SdlBackend(WindowOptions opt = {});
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Opens the window and its renderer, and sets engine's camera screen to the window's pixel
  // size. False with a reason when no window or renderer can be made (the caller exits with an
  // error). The sound device opens at the start of the frame after the first one presented;
  // sounds asked for before then start there. No sound device only makes the game silent.
  bool init(eng::Engine& engine, std::string& error);

  void poll(eng::Engine& engine) override;
  void present(eng::Engine& engine) override;
  bool screenshot(eng::Engine& engine, const std::string& path, std::string& error) override;
  eng::AudioOut* audio_out() override;
  // Sleeps (never spins) until the next refresh tick, unless the present just made waited for it.
  void wait_for_tick();

  // The window is minimised or hidden: present() draws nothing.
  bool hidden() const { return hidden_; }
  // Whether the driver paces presents (vsync asked for and granted).
  bool vsync() const { return vsync_; }

  SDL_Window* window() const { return window_; }
  Renderer* renderer() const { return renderer_.get(); }
  MixerAudio* mixer() const { return mixer_.get(); }
  // Window points to output pixels.
  float pixel_scale_x() const { return scale_x_; }
  float pixel_scale_y() const { return scale_y_; }
  // Renderer name, e.g. "opengl" or "software".
  std::string renderer_name() const;

 private:
  void update_screen(eng::Engine& engine);
  void window_event(eng::Engine& engine, const SDL_WindowEvent& ev);
  void background(eng::Engine& engine, eng::PauseReason reason, bool on);
  void apply_background(eng::Engine& engine);
  void update_shown();
  int finger_slot(SDL_FingerID id, bool down);

  WindowOptions opt_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<MixerAudio> mixer_;
  float scale_x_ = 1, scale_y_ = 1;
  int out_w_ = 0, out_h_ = 0;
  std::map<SDL_FingerID, int> fingers_;  // touch id -> finger number
  bool mouse_down_ = false;
  bool cursor_shown_ = true;
  bool presented_ = false;          // a frame is up: the sound device may open
  bool exposed_ = false;            // paused, and the window system asks for the picture again
  bool had_input_ = false;          // a press or a key came (for sound_after_input)
  uint8_t away_ = 0, touched_ = 0;  // pause reasons as this poll's events leave them, and which changed
  bool presented_last_ = false;
  bool hidden_ = false;
  bool vsync_ = false;
  double tick_ = 1.0 / 60;
  uint64_t last_tick_ = 0;  // performance counter at the last tick
};

}  // namespace sdl
