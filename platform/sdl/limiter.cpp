#include "platform/sdl/limiter.h"

#include <algorithm>
#include <cmath>

namespace sdl {

Limiter::Limiter(int rate, float ceiling, float release_s)
    : ceiling_(ceiling), recover_(1 - std::exp(-1.0f / (std::max(1, rate) * std::max(release_s, 1e-3f)))) {}

void Limiter::process(float* samples, int frames, int channels) {
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + static_cast<long>(f) * channels;
    float peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(frame[c]));
    gain_ += (1 - gain_) * recover_;
    if (peak * gain_ > ceiling_) gain_ = ceiling_ / peak;
    if (gain_ >= 1) {
      gain_ = 1;
      continue;
    }
    // (the clamp only takes off the last bit that rounding can leave above the ceiling)
    for (int c = 0; c < channels; ++c) frame[c] = std::clamp(frame[c] * gain_, -ceiling_, ceiling_);
  }
}

}  // namespace sdl
