// A level's play script played the way `tidyhome --headless --play FILE` plays it, as fast as
// the machine allows: the headless back end at 60 frames a second, our test-mode ads SDK (so the
// adverts a level asks for come up and `ad close` closes them), the main menu as the first scene
// (its ad manager and music survive into the level), preferences in memory. Screenshots are left
// out: they measure the software renderer, not the game.
//
//   void BM_KitchenPlayThrough(benchmark::State& state) {
//     bench::play_through(state, TIDY_SOURCE_DIR "/tests/scenarios/kitchen_full.play");
//   }
//
// Reports game seconds per wall second of the script (the goal is at least 500), the frames it
// ran and the process's peak RSS. The game state record lives as long as the process, so a
// level whose play leaves counters in it passes `fresh`, which puts them back before each run
// as a new process would find them.
#pragma once
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/play_runner.h"
#include "platform/play_script.h"
#include "platform/test_ads.h"

namespace bench {

inline double peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // Linux reports KiB
}

// What a play script asks of the ads SDK, answered by the test-mode one.
class TestAdsForPlay : public eng::PlayAds {
 public:
  explicit TestAdsForPlay(eng::TestAds& ads) : ads_(ads) {}
  bool close_fullscreen(std::string& error) override { return ads_.close_fullscreen(error); }
  std::optional<bool> banner_shown() override { return ads_.banner_shown(); }

 private:
  eng::TestAds& ads_;
};

inline void play_through(benchmark::State& state, const std::string& script_path,
                         const std::function<void()>& fresh = {}, const std::string& first_scene = "main menu") {
  constexpr double kStep = 1.0 / 60;
  eng::PlayParseResult parsed = eng::load_play_script(script_path);
  if (!parsed.ok()) {
    state.SkipWithError(parsed.error.c_str());
    return;
  }
  std::erase_if(parsed.script->commands, [](const eng::PlayCommand& c) { return c.op == eng::PlayOp::Screenshot; });
  double game_seconds = 0, wall_seconds = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    if (fresh) fresh();
    eng::Engine engine({TIDY_SOURCE_DIR, "", {TIDY_SOURCE_DIR}, 1, true});
    engine.log().set_stdout(false);
    eng::HeadlessBackend backend(kStep);
    engine.set_backend(&backend);
    std::optional<eng::PlayOutcome> out;
    {
      eng::TestAds ads(engine);
      TestAdsForPlay play_ads(ads);
      eng::PlayRunner runner(engine, *parsed.script, kStep, &play_ads);
      runner.run_frame = [&] { backend.step(engine); };
      runner.print_line = [](const std::string&) {};
      std::string err;
      if (!engine.load_scene_now(first_scene, err)) {
        state.SkipWithError(err.c_str());
        engine.set_backend(nullptr);
        return;
      }
      const auto t0 = std::chrono::steady_clock::now();
      backend.step(engine);  // the first scene's first frame, as the game runs it
      out = runner.run();
      wall_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    game_seconds += static_cast<double>(out->frames) * kStep;
    frames += out->frames;
    engine.set_backend(nullptr);
    if (!out->passed) {
      state.SkipWithError(out->failure.c_str());
      return;
    }
  }
  state.counters["game_s_per_wall_s"] = game_seconds / wall_seconds;
  state.counters["frames_per_run"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

}  // namespace bench
