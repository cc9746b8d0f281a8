// The bedroom played from start to end, headless, as fast as the machine allows: the level's
// full play script on the headless back end at 60 frames a second, without its screenshots and,
// as no ad manager is loaded here, without closing adverts.
// Reports game seconds per wall second (the goal is at least 500) and the process's peak RSS.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/play_runner.h"
#include "platform/play_script.h"

namespace {

constexpr double kStep = 1.0 / 60;

eng::PlayScript bedroom_script() {
  eng::PlayParseResult p = eng::load_play_script(TIDY_SOURCE_DIR "/tests/scenarios/bedroom_full.play");
  if (!p.ok()) return {};
  std::erase_if(p.script->commands, [](const eng::PlayCommand& c) {
    return c.op == eng::PlayOp::Screenshot || c.op == eng::PlayOp::AdClose;
  });
  return *p.script;
}

double peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // Linux reports KiB
}

void BM_BedroomPlayThrough(benchmark::State& state) {
  const eng::PlayScript script = bedroom_script();
  if (script.commands.empty()) {
    state.SkipWithError("tests/scenarios/bedroom_full.play did not parse");
    return;
  }
  double game_seconds = 0, wall_seconds = 0;
  for (auto _ : state) {
    eng::Engine engine({TIDY_SOURCE_DIR, "", {}, 1, true});
    engine.log().set_stdout(false);
    eng::HeadlessBackend backend(kStep);
    engine.set_backend(&backend);
    std::string err;
    if (!engine.load_scene_now("bedroom", err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    eng::PlayRunner runner(engine, script, kStep);
    runner.run_frame = [&] { backend.step(engine); };
    runner.print_line = [](const std::string&) {};
    const auto t0 = std::chrono::steady_clock::now();
    const eng::PlayOutcome out = runner.run();
    wall_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    game_seconds += static_cast<double>(out.frames) * kStep;
    engine.set_backend(nullptr);
    if (!out.passed) {
      state.SkipWithError(out.failure.c_str());
      return;
    }
  }
  state.counters["game_s_per_wall_s"] = game_seconds / wall_seconds;
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_BedroomPlayThrough)->Unit(benchmark::kMillisecond);

}  // namespace
