// The bathroom played from start to end, headless, as fast as the machine allows (play_through.h):
// the germs, the commode's scrub and rinse, the floor's, the mirror, the way out, and a second
// visit that sprays one germ.
//
//   cmake -S . -B build-bench -DTIDY_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench
//   build-bench/bench/bathroom_bench
#include "bench/play_through.h"

namespace {

void BM_BathroomPlayThrough(benchmark::State& state) {
  bench::play_through(state, "scene1", TIDY_SOURCE_DIR "/tests/scenarios/bathroom_full.play");
}
BENCHMARK(BM_BathroomPlayThrough)->Unit(benchmark::kMillisecond);

}  // namespace
