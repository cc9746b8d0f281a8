#include "app/front_end.h"
#include "platform/core/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/headless_render.h"

namespace app {
namespace {

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(const Options& opt) : backend_(opt.frame_step(), opt.window_w, opt.window_h) {
    backend_.set_renderer(sdl::render_to_png);
  }
  eng::Backend& backend() override { return backend_; }
  void fixed_frame(eng::Engine& engine) override { backend_.step(engine); }
  void free_frame(eng::Engine& engine) override { backend_.step(engine); }

 private:
  eng::HeadlessBackend backend_;
};

}  // namespace

std::unique_ptr<FrontEnd> make_headless(const Options& opt) { return std::make_unique<HeadlessFrontEnd>(opt); }

}  // namespace app
