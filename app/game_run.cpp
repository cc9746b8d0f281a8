#include "app/game_run.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/front_end.h"
#include "monetisation/Promotion.h"
#include "platform/play_runner.h"
#include "platform/play_script.h"
#include "platform/test_ads.h"

namespace app {
namespace {

void say_error(const std::string& text) {
  std::fflush(stdout);
  std::fprintf(stderr, "tidyhome: %s\n", text.c_str());
}

// What play scripts ask of the ads SDK, answered by our test-mode SDK.
class TestAdsForPlay : public eng::PlayAds {
 public:
  explicit TestAdsForPlay(eng::TestAds& ads) : ads_(ads) {}
  bool close_fullscreen(std::string& error) override { return ads_.close_fullscreen(error); }
  std::optional<bool> banner_shown() override { return ads_.banner_shown(); }

 private:
  eng::TestAds& ads_;
};

void report(const eng::PlayOutcome& out, const std::string& file, double step) {
  std::fflush(stdout);
  if (out.passed) {
    std::printf("play: %s: passed (%d commands, %d expectations, %llu frames, %g s)\n", file.c_str(), out.commands,
                out.expects, static_cast<unsigned long long>(out.frames), static_cast<double>(out.frames) * step);
  } else {
    std::fprintf(stderr, "%s\n", out.failure.c_str());
    std::printf("play: %s: FAILED after %d commands (%d expectations held, %llu frames)\n", file.c_str(),
                out.commands, out.expects, static_cast<unsigned long long>(out.frames));
  }
  std::fflush(stdout);
}

}  // namespace

std::string root_dir() {
  const char* env = std::getenv("TIDY_ROOT");
  return env && *env ? env : TIDY_SOURCE_DIR;
}

bool engine_config(const Options& opt, eng::EngineConfig& cfg, std::string& error) {
  cfg.root = root_dir();
  cfg.headless = opt.headless;
  cfg.seed = opt.effective_seed();
  cfg.scene_dirs = opt.scene_dirs;
  // Last, the root itself: a scene named with a path relative to the root is found there.
  cfg.scene_dirs.push_back(cfg.root);
  cfg.data_dir = opt.data_dir;
  if (cfg.data_dir.empty() && !opt.headless) {
    char* pref = SDL_GetPrefPath("TidyHome", "tidyhome");
    if (!pref) {
      error = std::string("no folder for preferences (SDL_GetPrefPath: ") + SDL_GetError() + "); give one with --data-dir";
      return false;
    }
    cfg.data_dir = pref;
    SDL_free(pref);
  }
  if (!cfg.data_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(cfg.data_dir, ec);
    if (ec || !std::filesystem::is_directory(cfg.data_dir)) {
      error = "cannot use data folder " + cfg.data_dir + (ec ? ": " + ec.message() : ": not a folder");
      return false;
    }
  }
  return true;
}

int run_game(const Options& opt) {
  std::optional<eng::PlayScript> script;
  if (!opt.play.empty()) {
    eng::PlayParseResult parsed = eng::load_play_script(opt.play);
    if (!parsed.ok()) {
      say_error(parsed.error);
      return 2;
    }
    script = std::move(*parsed.script);
  }

  std::string error;
  eng::EngineConfig cfg;
  if (!engine_config(opt, cfg, error)) {
    say_error(error);
    return 1;
  }
  eng::Engine engine(std::move(cfg));
  std::unique_ptr<FrontEnd> front = opt.headless ? make_headless(opt) : make_window(opt, engine, error);
  if (!front) {
    say_error(error);
    return 1;
  }
  engine.set_backend(&front->backend());
  // The front end goes first at the end: detach it while the engine can still stop its sounds.
  struct Detach {
    eng::Engine& e;
    ~Detach() { e.set_backend(nullptr); }
  } detach{engine};
  if (opt.offline) engine.app().set_reachability(0);
  // The desktop build's ads SDK is our test-mode one (it installs itself as the engine's SDK).
  eng::TestAdsSettings ad_settings;
  ad_settings.fill = opt.ads_fill;
  ad_settings.latency = opt.ads_latency;
  eng::TestAds ads(engine, ad_settings);
  TestAdsForPlay play_ads(ads);
  // The promotion server the promotion client asks (--promo-url; none: no promotion).
  promo_settings().server = opt.promo_url;

  // The runner records the log from here on, so the first scene's lines count.
  std::optional<eng::PlayRunner> runner;
  if (script) {
    runner.emplace(engine, std::move(*script), opt.frame_step(), &play_ads);
    runner->run_frame = [&] { front->fixed_frame(engine); };
  }

  if (!engine.load_scene_now(opt.scene, error)) {
    say_error(error);
    return 1;
  }
  front->fixed_frame(engine);  // the first scene's first frame

  int code = 0;
  if (runner) {
    const eng::PlayOutcome out = runner->run();
    report(out, opt.play, opt.frame_step());
    code = out.passed ? 0 : 1;
  } else {
    for (uint64_t n = 1; !engine.app().quit_requested() && (!opt.frames || n < *opt.frames); ++n)
      front->free_frame(engine);
  }

  if (!opt.screenshot.empty()) {
    if (!front->backend().screenshot(engine, opt.screenshot, error)) {
      say_error("screenshot " + opt.screenshot + ": " + error);
      if (code == 0) code = 1;
    }
  }
  return code;
}

}  // namespace app
