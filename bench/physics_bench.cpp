// The fixed physics step with many triggers: N trigger boxes on a grid (none overlapping each
// other) and one tool sweeping across them, one 0.02 s frame per iteration, beside the same N
// objects with sprites and no colliders (what the rest of the frame costs). The broad phase makes
// the step grow with colliders plus overlapping pairs; checking every pair grew with N squared.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/engine.h"

using namespace eng;

namespace {

// A square grid of 0.8 x 0.8 boxes 1 unit apart, and the tool, a body that moves every frame.
Object* build(Engine& e, int n, bool colliders) {
  e.log().set_stdout(false);
  int side = 1;
  while (side * side < n) ++side;
  for (int i = 0; i < n; ++i) {
    Object& o = e.create("t" + std::to_string(i));
    o.set_position({static_cast<float>(i % side), static_cast<float>(i / side), 0});
    Sprite s;
    s.image = "shared/star.svg";
    s.size = {0.8f, 0.8f};
    o.sprite = s;
    if (colliders) {
      Collider c;
      c.size = {0.8f, 0.8f};
      c.trigger = true;
      o.add_box(c);
    }
  }
  Object& tool = e.create("tool");
  tool.body = Body{};
  if (colliders) {
    Collider c;
    c.size = {0.5f, 0.5f};
    c.tag = "tool";
    tool.add_box(c);
  }
  return &tool;
}

void run(benchmark::State& state, bool colliders) {
  const int n = static_cast<int>(state.range(0));
  Engine engine(EngineConfig{TIDY_SOURCE_DIR, "", {}, 1, true});
  Object* tool = build(engine, n, colliders);
  int side = 1;
  while (side * side < n) ++side;
  int frame = 0;
  for (auto _ : state) {
    // Along one row of boxes: it enters, stays in and leaves one box after another.
    const float t = static_cast<float>(frame++ % 600) / 600.0f;
    tool->set_position({t * static_cast<float>(side), 0, 0});
    engine.frame(Engine::kPhysicsStep);
  }
  state.counters["colliders"] = colliders ? n + 1 : 0;
}

void BM_TriggerFrame(benchmark::State& state) { run(state, true); }
void BM_SpritesOnlyFrame(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_TriggerFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesOnlyFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
