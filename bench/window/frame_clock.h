// The CPU time (every thread of the process) and wall time of a run of frames, printed as
// bench/window_bench.py reads them from busy_frames and plain_loop --quads-file:
//   "frame cpu: X ms, wall: Y ms, quads: Q"
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdio>
#include <ctime>

class FrameClock {
 public:
  // From now on.
  void start() {
    cpu0_ = cpu_seconds();
    wall0_ = SDL_GetPerformanceCounter();
  }
  // The time since start(), per frame of `frames`, with the quads a frame draws.
  void print(long frames, size_t quads) const {
    const double n = static_cast<double>(frames);
    const double wall =
        static_cast<double>(SDL_GetPerformanceCounter() - wall0_) / static_cast<double>(SDL_GetPerformanceFrequency());
    std::printf("frame cpu: %.3f ms, wall: %.3f ms, quads: %zu\n", 1000 * (cpu_seconds() - cpu0_) / n, 1000 * wall / n,
                quads);
  }

 private:
  static double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }

  double cpu0_ = 0;
  Uint64 wall0_ = 0;
};
