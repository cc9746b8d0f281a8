// What a back end provides to the engine loop: the SDL window (platform/sdl) or the headless
// test back end (platform/headless). Both run the same Engine::frame.
#pragma once
#include <string>

namespace eng {

class Engine;
class AudioOut;

class Backend {
 public:
  virtual ~Backend() = default;
  // Start of the input phase: push this frame's pointer and key events into engine.input();
  // a closed window asks engine.app() to quit. Sets the camera's screen size.
  virtual void poll(Engine& engine) = 0;
  // Last phase: draw the frame. While engine.paused() it draws nothing (the game is in the
  // background), but it is still called once a frame.
  virtual void present(Engine& engine) = 0;
  // A PNG of the last frame drawn; false with a reason.
  virtual bool screenshot(Engine& engine, const std::string& path, std::string& error) = 0;
  // Where audio sources sound; null for silence.
  virtual AudioOut* audio_out() { return nullptr; }
};

}  // namespace eng
