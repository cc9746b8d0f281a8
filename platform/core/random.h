// Seedable uniform random numbers; the same seed gives the same game.
#pragma once
#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }
  // Uniform in [0, 1], both ends possible.
  float value() {
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    return static_cast<float>(d(gen_)) / static_cast<float>(1u << 24);
  }
  // Uniform in [lo, hi].
  float range(float lo, float hi) { return lo + (hi - lo) * value(); }
  // Uniform integer in [lo, hi).
  int range_int(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hi - 1);
    return d(gen_);
  }

 private:
  std::mt19937_64 gen_;
};

}  // namespace eng
