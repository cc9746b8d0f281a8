// The bathroom played from start to end, headless, as fast as the machine allows (play_through.h):
// the germs, the commode's scrub and rinse, the floor's, the mirror, the way out, and a second
// visit that sprays one germ.
//
//   cmake -S . -B build-bench -DTIDY_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench
//   build-bench/bench/bathroom_bench
#include "bench/play_through.h"
#include "shell/GameManager.h"

namespace {

void BM_BathroomPlayThrough(benchmark::State& state) {
  // The script's second visit leaves one germ sprayed: every play-through starts from 8 germs.
  bench::play_through(state, "scene1", TIDY_SOURCE_DIR "/tests/scenarios/bathroom_full.play",
                      [] { GameManager::Instance().reset_bathroom(); });
}
BENCHMARK(BM_BathroomPlayThrough)->Unit(benchmark::kMillisecond);

}  // namespace
