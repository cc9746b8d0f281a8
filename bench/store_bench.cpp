// The store room played from start to end, headless, as fast as the machine allows
// (play_through.h): the bulbs, tools, chemicals and clothes, both passes over the fan's nuts and
// its wiping, the window wiped and rinsed, the way to the final scene. Reports game seconds per
// wall second (the goal is at least 500) and the process's peak RSS.
//
//   cmake -S . -B build-bench -DTIDY_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench
//   build-bench/bench/store_bench
#include "bench/play_through.h"

namespace {

void BM_StorePlayThrough(benchmark::State& state) {
  bench::play_through(state, "store", TIDY_SOURCE_DIR "/tests/scenarios/store_full.play");
}
BENCHMARK(BM_StorePlayThrough)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
