/*
 * Reads clip lengths from WAV and Ogg Vorbis headers, and keeps what the sources asked to play
 * apart from what the back end sounds. A source's play and volume calls are recorded under its
 * key, then passed on if a back end is attached and sound is on. Recorded volumes are the sources'
 * own; the duck is applied on the way out.
 */
#include "platform/core/audio.h"

#include "platform/core/asset_file.h"

#include <cstring>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/parts.h"

namespace eng {

static uint32_t le32(const unsigned char* p) {
  // The top byte is widened first: as an int, 128 or more shifted by 24 would reach the sign bit.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
static uint64_t le64(const unsigned char* p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }

float sound_file_length(const std::string& path) {
  std::string bytes;
  if (!read_asset(path, bytes)) return -1;
  const std::vector<unsigned char> d(bytes.begin(), bytes.end());
  if (d.size() >= 44 && std::memcmp(d.data(), "RIFF", 4) == 0 && std::memcmp(d.data() + 8, "WAVE", 4) == 0) {
    uint32_t byte_rate = 0;
    for (size_t i = 12; i + 8 <= d.size();) {
      const uint32_t len = le32(&d[i + 4]);
      if (std::memcmp(&d[i], "fmt ", 4) == 0 && i + 20 <= d.size()) byte_rate = le32(&d[i + 16]);
      // Data bytes over bytes per second: 352800 / 176400 = 2 s. The "fmt " chunk has to come
      // first, or the rate is still 0.
      if (std::memcmp(&d[i], "data", 4) == 0)
        return byte_rate ? static_cast<float>(len) / static_cast<float>(byte_rate) : -1;
      i += 8 + len + (len & 1);
    }
    return -1;
  }
  // The minimum of 58 also keeps d.size() - 14 below from wrapping around.
  if (d.size() < 58 || std::memcmp(d.data(), "OggS", 4) != 0) return -1;
  // The first page holds the Vorbis identification header: "\x01vorbis", version, channels, rate.
  uint32_t rate = 0;
  for (size_t i = 0; i + 16 <= d.size() && i < 512; ++i) {
    if (d[i] == 1 && std::memcmp(&d[i + 1], "vorbis", 6) == 0) {
      rate = le32(&d[i + 12]);
      break;
    }
  }
  if (rate == 0) return -1;
  // The last page's granule position is the stream's length in samples.
  for (size_t i = d.size() - 14; i > 0; --i) {
    // Going backwards meets the last page first. Its position is 8 bytes at offset 6, hence the
    // start 14 bytes from the end: 96000 samples at 48000 Hz give 2 s.
    if (std::memcmp(&d[i], "OggS", 4) == 0) return static_cast<float>(static_cast<double>(le64(&d[i + 6])) / rate);
  }
  return -1;
}

AudioSystem::AudioSystem(std::string sounds_dir, Log& log, std::function<double()> real_now)
    : dir_(std::move(sounds_dir)), log_(log), now_(std::move(real_now)) {}

void AudioSystem::set_out(AudioOut* out) {
  out_ = out;
  if (out_ && paused_) out_->set_paused(true);
}

void AudioSystem::set_paused(bool paused) {
  paused_ = paused;
  if (out_) out_->set_paused(paused);
}

float AudioSystem::clip_length(const std::string& clip) {
  auto it = lengths_.find(clip);
  if (it != lengths_.end()) return it->second;
  float len = clip.empty() ? -1 : sound_file_length(path_of(clip));
  if (len < 0) {
    log_.error("sound \"" + clip + "\" is missing or unreadable (" + path_of(clip) + ")");
    len = 0;
  }
  // The 0 is cached too, so a bad clip is not read again and a one-shot of it counts as finished
  // at once.
  lengths_[clip] = len;
  return len;
}

void AudioSystem::play(uint64_t key, const std::string& clip, float volume, bool loop, bool music) {
  clip_length(clip);
  // Recorded even while sound is off, so that set_sound_on can start the loops later.
  live_[key] = {path_of(clip), volume, loop, music};
  if (out_ && sound_on_) out_->play(key, path_of(clip), level(volume, music), loop, music);
}

void AudioSystem::stop(uint64_t key) {
  live_.erase(key);
  if (out_) out_->stop(key);
}

void AudioSystem::set_volume(uint64_t key, float volume) {
  auto it = live_.find(key);
  bool music = false;
  if (it != live_.end()) {
    it->second.volume = volume;
    music = it->second.music;
  }
  if (out_ && sound_on_) out_->set_volume(key, level(volume, music));
}

// --- levels ---

void AudioSystem::set_sound_on(bool on) {
  // Without this return, a repeated "on" would start the loops afresh.
  if (on == sound_on_) return;
  sound_on_ = on;
  if (!out_) return;
  for (const auto& [key, l] : live_) {
    if (!on) out_->stop(key);
    else if (l.loop) out_->play(key, l.path, level(l.volume, l.music), true, l.music);
  }
}

void AudioSystem::set_music_duck(float factor) {
  factor = factor < 0 ? 0 : factor > 1 ? 1 : factor;
  if (factor == duck_) return;
  duck_ = factor;
  if (!out_ || !sound_on_) return;
  for (const auto& [key, l] : live_)
    if (l.music) out_->set_volume(key, level(l.volume, true));
}

// --- AudioSource ---

void AudioSource::play() {
  playing_ = true;
  if (!sys_) return;
  started_at_ = sys_->now();
  sys_->play(key_, clip, volume, loop, music);
}

void AudioSource::stop() {
  if (!playing_) return;
  playing_ = false;
  if (sys_) sys_->stop(key_);
}

bool AudioSource::is_playing() const {
  if (!playing_) return false;
  if (loop || !sys_) return true;
  // playing_ stays true after a one-shot runs out; the clock alone tells that it has ended.
  return sys_->now() - started_at_ < sys_->clip_length(clip);
}

void AudioSource::set_volume(float v) {
  volume = v;
  if (sys_ && playing_) sys_->set_volume(key_, v);
}

}  // namespace eng
