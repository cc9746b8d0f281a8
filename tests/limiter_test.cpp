#include "platform/sdl/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 1000;  // frames a second: a small buffer is a long time

// A stereo buffer of `frames` frames, both channels at `level` (with the sign of a sine).
std::vector<float> tone(int frames, float level) {
  std::vector<float> out;
  for (int f = 0; f < frames; ++f) {
    const float v = level * std::sin(0.3f * static_cast<float>(f));
    out.push_back(v);
    out.push_back(-v);
  }
  return out;
}

float peak(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

}  // namespace

// A mix under the ceiling passes untouched, whatever its level; one above it never passes it.
TEST(Limiter, KeepsEverySampleUnderTheCeilingAndLeavesAQuietMixAlone) {
  struct Case {
    float level;
    bool changed;
  };
  for (const Case c : {Case{0.5f, false}, Case{0.96f, false}, Case{1.0f, true}, Case{1.6f, true}, Case{3.0f, true}}) {
    sdl::Limiter lim(kRate);
    std::vector<float> s = tone(400, c.level);
    const std::vector<float> before = s;
    lim.process(s.data(), 400, 2);
    EXPECT_LE(peak(s), lim.ceiling()) << "level " << c.level;
    EXPECT_EQ(s != before, c.changed) << "level " << c.level;
  }
}

// After a loud burst the gain comes back to 1 within a fraction of a second, so what follows
// is not left quieter.
TEST(Limiter, GainComesBackAfterABurst) {
  sdl::Limiter lim(kRate, 0.97f, 0.15f);
  std::vector<float> loud = tone(50, 2.0f);
  lim.process(loud.data(), 50, 2);
  EXPECT_LT(lim.gain(), 0.6f);
  std::vector<float> quiet = tone(kRate, 0.3f);  // a second
  lim.process(quiet.data(), kRate, 2);
  EXPECT_GT(lim.gain(), 0.99f);
  EXPECT_LE(peak(quiet), 0.3f);
}
