// The headless runner's speed: game seconds played per wall-clock second by a play script on a
// busy 300-object scene (300 sprites, 50 running tweens, 20 colliders of which half are
// triggers, 5 looping emitters, a finger dragging across the colliders), and the process's peak
// resident memory. Also the play-script parser on a long script.
//
//   cmake -S . -B build-bench -DTIDY_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench
//   build-bench/bench/headless_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/scene_loader.h"
#include "platform/headless/headless_backend.h"
#include "platform/qa/play_runner.h"
#include "platform/qa/play_script.h"

using namespace eng;

namespace {

constexpr double kStep = 1.0 / 60;

// 300 sprites on a grid over the whole view; the first 20 carry colliders (every other one a
// trigger), the first 5 emitters; the next 50 get ping-pong tweens once loaded.
std::string busy_scene() {
  nlohmann::json objects = nlohmann::json::array();
  for (int i = 0; i < 300; ++i) {
    nlohmann::json o = {{"name", "obj" + std::to_string(i)},
                        {"position", {(i % 20) * 0.46 - 4.4, (i / 20) * 0.4 - 2.9, 0}},
                        {"sprite", {{"image", "shared/star.svg"}, {"size", {0.4, 0.4}}, {"order", i % 10}}}};
    if (i < 20) o["collider"] = {{"trigger", i % 2 == 0}, {"tag", "tool"}};
    if (i < 5) o["emitter"] = {{"image", "shared/sparkle.svg"}, {"rate", 30}, {"loop", true}, {"play_on_awake", true}};
    objects.push_back(o);
  }
  return nlohmann::json{{"name", "busy"}, {"objects", objects}}.dump();
}

long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;  // KiB on Linux
}

void BM_HeadlessPlayBusyScene(benchmark::State& state) {
  std::string error;
  const auto desc = parse_scene(busy_scene(), "busy.json", SceneCheck{}, error);
  if (!desc) {
    state.SkipWithError(error.c_str());
    return;
  }
  Engine engine(EngineConfig{TIDY_SOURCE_DIR, "", {}, 1, true});
  engine.log().set_stdout(false);
  HeadlessBackend backend(kStep);
  engine.set_backend(&backend);
  instantiate_scene(engine, *desc);
  for (int i = 0; i < 50; ++i) {
    Object* o = engine.find("obj" + std::to_string(100 + i));
    engine.tweens().scale_to(*o, {{"x", 1.2}, {"y", 1.1}, {"time", 0.7}, {"looptype", "pingPong"}});
  }
  backend.step(engine);

  // About one game second a run: a finger sweeps along the row of colliders and back.
  const PlayParseResult script =
      parse_play_script("press-at -4.4 -2.7\nmove 4.4 -2.7 0.5\nmove -4.4 -2.7 0.5\nrelease\n", "busy.play");
  PlayRunner runner(engine, *script.script, kStep);
  runner.run_frame = [&] { backend.step(engine); };

  double game_seconds = 0;
  for (auto _ : state) {
    const PlayOutcome out = runner.run();
    if (!out.passed) {
      state.SkipWithError(out.failure.c_str());
      return;
    }
    game_seconds += static_cast<double>(out.frames) * kStep;
  }
  state.counters["game_s_per_wall_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
  state.counters["frames_per_wall_s"] = benchmark::Counter(game_seconds / kStep, benchmark::Counter::kIsRate);
  state.counters["tweens"] = static_cast<double>(engine.tweens().count());
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_HeadlessPlayBusyScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParsePlayScript(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text += "# step " + std::to_string(i) + "\n";
    text += "drag \"wet towel\" 1.25 -0.5 0.75\nexpect log \"level \\\"1\\\" done\"\nwait 0.5\n";
  }
  size_t commands = 0;
  for (auto _ : state) {
    const PlayParseResult r = parse_play_script(text, "long.play");
    commands += r.script->commands.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["commands_per_s"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParsePlayScript)->Unit(benchmark::kMicrosecond);

}  // namespace
