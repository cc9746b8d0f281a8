// The two ways the game runs, behind one interface: headless (a virtual clock, no window, no
// sound device) and a window (SDL2, real time, vsync). Both run the same Engine::frame.
#pragma once
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/core/backend.h"

namespace eng {
class Engine;
}

namespace app {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual eng::Backend& backend() = 0;
  // One frame at the fixed step 1/fps (play scripts, the first frame); a window paces it with vsync.
  virtual void fixed_frame(eng::Engine& engine) = 0;
  // One frame of a free run: headless the fixed step as fast as possible, a window real time.
  virtual void free_frame(eng::Engine& engine) = 0;
  // At the end of a run: waits for files still being written (screenshots); false with the
  // first that could not be.
  virtual bool finish(std::string& error) {
    (void)error;
    return true;
  }
};

// The headless front end; screenshots go through the SDL front end's software renderer.
std::unique_ptr<FrontEnd> make_headless(const Options& opt);
// The window front end, attached to `engine`; null with `error` when no window can be opened.
std::unique_ptr<FrontEnd> make_window(const Options& opt, eng::Engine& engine, std::string& error);

}  // namespace app
