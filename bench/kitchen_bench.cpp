// The kitchen played from start to end, headless, as fast as the machine allows (play_through.h):
// the level's full play script (tests/scenarios/kitchen_full.play) without its screenshots and
// adverts. Reports game seconds per wall second (the goal is at least 500) and the process's
// peak RSS.
//
//   cmake -S . -B build-bench -DTIDY_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench
//   build-bench/bench/kitchen_bench
#include "bench/play_through.h"

namespace {

void BM_KitchenPlayThrough(benchmark::State& state) {
  bench::play_through(state, "kitchen", TIDY_SOURCE_DIR "/tests/scenarios/kitchen_full.play");
}
BENCHMARK(BM_KitchenPlayThrough)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
