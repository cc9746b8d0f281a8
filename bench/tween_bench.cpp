// Cost of the tween facility per frame and of the easing curves.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/ease.h"
#include "platform/core/log.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

// Counts heap allocations, so the update loop can show it makes none.
static std::atomic<long> g_allocations{0};
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// GCC takes the pairing of this new and delete for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// 10,000 objects, each with one running request (half move, half scale), one update per
// iteration. pingPong keeps them running however many iterations the harness picks.
void BM_TweenUpdate10k(benchmark::State& state) {
  eng::World world;
  eng::Log log;
  log.set_stdout(false);
  eng::Tweens tweens(world, log, {});
  for (int i = 0; i < 10000; ++i) {
    eng::Object& o = world.create("piece");
    o.set_position({static_cast<float>(i % 100), static_cast<float>(i / 100), 0});
    if (i % 2 == 0) tweens.move_to(o, {{"x", i % 7}, {"y", -3.5}, {"time", 1.5}, {"looptype", "pingPong"}});
    else
      tweens.scale_to(o, {{"x", 2}, {"y", 2}, {"time", 0.75}, {"easetype", "easeInOutBack"}, {"looptype", "pingPong"}});
  }
  tweens.update(0);  // every request starts here, outside the timed loop
  const long before = g_allocations;
  for (auto _ : state) tweens.update(1.0f / 60);
  if (tweens.count() != 10000) state.SkipWithError("requests ended");
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["allocs_per_update"] =
      static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TweenUpdate10k)->Unit(benchmark::kMicrosecond);

// Every curve at 64 points of t per iteration.
void BM_EaseAll(benchmark::State& state) {
  std::vector<float> ts;
  for (int i = 0; i < 64; ++i) ts.push_back(static_cast<float>(i) / 63);
  for (auto _ : state) {
    for (int e = 0; e < eng::kEaseCount; ++e)
      for (float t : ts) benchmark::DoNotOptimize(eng::ease(static_cast<eng::Ease>(e), -2, 5, t));
  }
  state.SetItemsProcessed(state.iterations() * eng::kEaseCount * 64);
}
BENCHMARK(BM_EaseAll);

}  // namespace
