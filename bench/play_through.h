// A level played from start to end, headless, as fast as the machine allows: the level's full
// play script on the headless back end at 60 frames a second, without its screenshots and, as no
// ad manager is loaded here, without closing adverts. Reports game seconds per wall second (the
// goal is at least 500) and the process's peak RSS. Each level's benchmark is one call:
//
//   void BM_BathroomPlayThrough(benchmark::State& s) {
//     bench::play_through(s, "scene1", TIDY_SOURCE_DIR "/tests/scenarios/bathroom_full.play");
//   }
#pragma once
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "platform/core/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/qa/play_runner.h"
#include "platform/qa/play_script.h"

namespace bench {

inline constexpr double kPlayStep = 1.0 / 60;

// The script without the commands that need a window's output or the ads SDK (an advert on
// screen, the banner's state); empty when it does not parse.
inline eng::PlayScript level_script(const std::string& path) {
  eng::PlayParseResult p = eng::load_play_script(path);
  if (!p.ok()) return {};
  std::erase_if(p.script->commands, [](const eng::PlayCommand& c) {
    return c.op == eng::PlayOp::Screenshot || c.op == eng::PlayOp::AdClose || c.op == eng::PlayOp::ExpectBanner;
  });
  return *p.script;
}

inline double peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // Linux reports KiB
}

// One play-through of the script per iteration, each in a fresh engine that starts in `scene`:
// a new run, with the game state of a new player's first visit.
inline void play_through(benchmark::State& state, const char* scene, const std::string& script_path) {
  const eng::PlayScript script = level_script(script_path);
  if (script.commands.empty()) {
    state.SkipWithError((script_path + " did not parse").c_str());
    return;
  }
  double game_seconds = 0, wall_seconds = 0;
  for (auto _ : state) {
    eng::Engine engine({TIDY_SOURCE_DIR, "", {}, 1, true});
    engine.log().set_stdout(false);
    eng::HeadlessBackend backend(kPlayStep);
    engine.set_backend(&backend);
    std::string err;
    if (!engine.load_scene_now(scene, err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    eng::PlayRunner runner(engine, script, kPlayStep);
    runner.run_frame = [&] { backend.step(engine); };
    runner.print_line = [](const std::string&) {};
    const auto t0 = std::chrono::steady_clock::now();
    const eng::PlayOutcome out = runner.run();
    wall_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    game_seconds += static_cast<double>(out.frames) * kPlayStep;
    engine.set_backend(nullptr);
    if (!out.passed) {
      state.SkipWithError(out.failure.c_str());
      return;
    }
  }
  state.counters["game_s_per_wall_s"] = game_seconds / wall_seconds;
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

}  // namespace bench
