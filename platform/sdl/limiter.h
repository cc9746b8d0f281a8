// The mix's limiter. Effects are mastered close to full scale (-0.3 to -3 dB peak), so two or
// three that overlap (a cheer over a click over the music) add up past it. The mixer mixes in
// 32-bit float, where a sum above 1 is kept, and the limiter brings each frame under `ceiling`
// before the device turns it into its own format: the gain drops at once to what the loudest
// channel of the frame needs (so no sample ever passes the ceiling) and comes back to 1 over
// about `release_s` seconds. A mix that stays under the ceiling passes unchanged.
#pragma once

namespace sdl {

class Limiter {
 public:
  Limiter(int rate, float ceiling = 0.97f, float release_s = 0.15f);
  // `samples` holds `frames` frames of `channels` interleaved samples; changed in place.
  void process(float* samples, int frames, int channels);
  float gain() const { return gain_; }
  float ceiling() const { return ceiling_; }

 private:
  float ceiling_;
  float recover_;  // share of the way back to 1 that the gain makes each frame
  float gain_ = 1;
};

}  // namespace sdl
