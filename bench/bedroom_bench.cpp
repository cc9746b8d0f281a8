// The bedroom played from start to end, headless, as fast as the machine allows (play_through.h):
// the level's full play script (tests/scenarios/bedroom_full.play) without its screenshots and
// adverts. Reports game seconds per wall second (the goal is at least 500) and the process's
// peak RSS.
//
//   cmake -S . -B build-bench -DTIDY_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench
//   build-bench/bench/bedroom_bench
#include "bench/play_through.h"

namespace {

void BM_BedroomPlayThrough(benchmark::State& state) {
  bench::play_through(state, "bedroom", TIDY_SOURCE_DIR "/tests/scenarios/bedroom_full.play");
}
BENCHMARK(BM_BedroomPlayThrough)->Unit(benchmark::kMillisecond);

}  // namespace
