// Engine costs: loading a 300-object scene file, and one headless frame of a busy scene
// (300 sprites, 50 running tweens, 20 colliders of which some are dragged triggers, 5 emitters).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_loader.h"

using namespace eng;

namespace {

// Lays the 300 objects out in 20 columns and 15 rows, x from -4.5 to 4.05 and y from -3.0 to 2.6;
// i / 20 is integer division, so obj45 lands in column 5, row 2, at (-2.25, -2.2). BM_BusyFrame
// finds objects by these names.
std::string busy_scene_text() {
  nlohmann::json objects = nlohmann::json::array();
  for (int i = 0; i < 300; ++i) {
    nlohmann::json o = {{"name", "obj" + std::to_string(i)},
                        {"position", {(i % 20) * 0.45 - 4.5, (i / 20) * 0.4 - 3.0, 0}},
                        {"sprite", {{"image", "shared/star.svg"}, {"size", {0.4, 0.4}}, {"order", i % 10}}}};
    // The first 20 objects are the whole bottom row, y = -3; even indices become triggers, odd
    // ones plain colliders.
    if (i < 20) o["collider"] = {{"trigger", i % 2 == 0}, {"tag", "tool"}};
    if (i < 5) o["emitter"] = {{"rate", 30}, {"loop", true}, {"play_on_awake", true}};
    if (i < 10) o["audio"] = {{"clip", "click.ogg"}};
    objects.push_back(o);
  }
  return nlohmann::json{{"name", "busy"}, {"objects", objects}}.dump();
}

void BM_ParseScene300(benchmark::State& state) {
  const std::string text = busy_scene_text();
  // Only this benchmark gives the check an assets folder; the other two parse with a default one,
  // before their timed loops.
  const SceneCheck check{TIDY_SOURCE_DIR "/assets"};
  for (auto _ : state) {
    std::string err;
    auto d = parse_scene(text, "busy.json", check, err);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_ParseScene300)->Unit(benchmark::kMicrosecond);

void BM_LoadScene300(benchmark::State& state) {
  const std::string text = busy_scene_text();
  std::string err;
  auto desc = parse_scene(text, "busy.json", SceneCheck{}, err);
  Engine engine(EngineConfig{TIDY_SOURCE_DIR, "", {}, 1, true});
  engine.log().set_stdout(false);
  for (auto _ : state) {
    instantiate_scene(engine, *desc);
    // Teardown is untimed, but must run each iteration so that loads do not pile up on one
    // another.
    state.PauseTiming();
    engine.world().destroy_scene_objects();
    engine.world().flush_destroyed();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadScene300)->Unit(benchmark::kMicrosecond);

void BM_BusyFrame(benchmark::State& state) {
  const std::string text = busy_scene_text();
  std::string err;
  auto desc = parse_scene(text, "busy.json", SceneCheck{}, err);
  Engine engine(EngineConfig{TIDY_SOURCE_DIR, "", {}, 1, true});
  engine.log().set_stdout(false);
  instantiate_scene(engine, *desc);
  for (int i = 0; i < 50; ++i) {
    // obj100 to obj149 carry only sprites; pingPong keeps their tweens running however many
    // iterations are run.
    Object* o = engine.find("obj" + std::to_string(100 + i));
    engine.tweens().scale_to(*o, {{"x", 1.1}, {"y", 1.02}, {"time", 0.5}, {"looptype", "pingPong"}});
  }
  // Two tools sweep over the triggers every frame, like a dragged sponge.
  Object* a = engine.find("obj1");
  Object* b = engine.find("obj3");
  // Odd indices, so neither tool is itself a trigger.
  a->body = Body{};
  b->body = Body{};
  int frame = 0;
  for (auto _ : state) {
    // A sweep takes 120 frames, then jumps back to its start; at frame 60 t is 0.5 and both tools
    // are at x = 0.
    const float t = static_cast<float>(frame++ % 120) / 120.0f;
    a->set_position({-4.5f + 9 * t, -3, 0});
    b->set_position({4.5f - 9 * t, -2.6f, 0});
    engine.frame(1.0 / 60);
  }
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
