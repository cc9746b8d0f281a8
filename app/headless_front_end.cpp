#include "app/front_end.h"
#include "platform/core/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/headless_render.h"
#include "platform/sdl/png_write.h"

namespace app {
namespace {

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(const Options& opt) : backend_(opt.frame_step(), opt.window_w, opt.window_h) {
    // A script goes on while its screenshots are encoded (each ~15 ms at 1280x720).
    backend_.set_renderer([this](eng::Engine& e, const std::string& path, std::string& error) {
      return sdl::render_to_png(e, path, pngs_, error);
    });
  }
  eng::Backend& backend() override { return backend_; }
  void fixed_frame(eng::Engine& engine) override { backend_.step(engine); }
  void free_frame(eng::Engine& engine) override { backend_.step(engine); }
  bool finish(std::string& error) override { return pngs_.finish(error); }

 private:
  sdl::PngQueue pngs_;  // before the back end, which calls into it
  eng::HeadlessBackend backend_;
};

}  // namespace

std::unique_ptr<FrontEnd> make_headless(const Options& opt) { return std::make_unique<HeadlessFrontEnd>(opt); }

}  // namespace app
