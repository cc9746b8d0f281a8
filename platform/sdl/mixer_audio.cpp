/*
 * Plays the engine's sounds through SDL_mixer, each known to the caller by a key. Until
 * open_device() has been tried, the calls that change something are queued; opening replays them
 * in order, or drops them when there is no device, after which every call does nothing. Effects
 * run on mixer channels, tracked both ways: channel_ maps a key to its channel and owner_ a
 * channel to its key, and a key holds a channel only while the two agree. Music has a single
 * stream, held by music_key_. The limiter works on the finished mix in the audio thread.
 */
#include "platform/sdl/mixer_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/sdl/lib_loader.h"

namespace sdl {

namespace {
// Only the starting number; play() doubles it when all are busy.
constexpr int kChannels = 24;

// Maps 0..1 to SDL_mixer's 0..128, clamping what lies outside: 0.5 gives 64, 1.7 gives 128.
int mix_volume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

MixerAudio::MixerAudio(eng::Log& log, bool open_now) : log_(log) {
  if (open_now) open_device();
}

void MixerAudio::open_device() {
  if (tried_) return;
  // Set before anything can fail, so there is one attempt only. It also stops the calls replayed
  // below from queueing themselves again.
  tried_ = true;
  std::string why;
  mix_ = mixer_api(&why);  // (why says so when SDL_mixer is missing)
  if (mix_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
  } else if (mix_) {
    audio_subsystem_ = true;
    mix_->Mix_Init(MIX_INIT_OGG);
    // Mixed in float, so overlapping effects add up past full scale without clipping; the
    // limiter brings the sum back under it before the device converts it.
    if (mix_->Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_F32SYS, 2, 1024) != 0) why = Mix_GetError();
    else open_ = true;
  }
  if (open_) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may settle on another rate or channel count than was asked for, so the limiter is
    // built from what it reports. In any other sample format there is no limiter, but sound still
    // plays.
    if (mix_->Mix_QuerySpec(&rate, &format, &channels) != 0 && format == AUDIO_F32SYS && channels > 0) {
      limiter_ = std::make_unique<Limiter>(rate);
      mix_channels_ = channels;  // before the audio thread can read it
      mix_->Mix_SetPostMix(
          [](void* self, Uint8* stream, int len) {
            auto* me = static_cast<MixerAudio*>(self);
            // len is in bytes: 8192 bytes of stereo float are 8192 / 4 / 2 = 1024 frames.
            const int frames = len / static_cast<int>(sizeof(float)) / me->mix_channels_;
            me->limiter_->process(reinterpret_cast<float*>(stream), frames, me->mix_channels_);
          },
          this);
    }
  }
  if (!open_) {
    log_.info("audio: no sound device (" + why + "), running silently");
    // Set only after mix_ was found, so the table can be used here.
    if (audio_subsystem_) {
      mix_->Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audio_subsystem_ = false;
    }
    pending_.clear();
    return;
  }
  // Sized by what the mixer really allocated; 0 marks a channel without an owner.
  owner_.assign(static_cast<size_t>(mix_->Mix_AllocateChannels(kChannels)), 0);
  std::vector<Pending> calls;
  calls.swap(pending_);
  for (const Pending& c : calls) {
    switch (c.kind) {
      case Pending::Play:
        play(c.key, c.path, c.volume, c.loop, c.music);
        break;
      case Pending::Stop:
        stop(c.key);
        break;
      case Pending::Volume:
        set_volume(c.key, c.volume);
        break;
      case Pending::Pause:
        // A Pause entry carries its flag in the loop field.
        set_paused(c.loop);
        break;
    }
  }
}

MixerAudio::~MixerAudio() {
  if (open_) {
    mix_->Mix_HaltChannel(-1);
    mix_->Mix_HaltMusic();
    // The callback uses this object and its limiter, so it is unhooked before either goes away.
    mix_->Mix_SetPostMix(nullptr, nullptr);
    // Freed only after playback was halted and while the mixer is still open. A null entry is a
    // file that failed to load.
    for (auto& [path, c] : chunks_)
      if (c) mix_->Mix_FreeChunk(c);
    for (auto& [path, m] : musics_)
      if (m) mix_->Mix_FreeMusic(m);
    mix_->Mix_CloseAudio();
    mix_->Mix_Quit();
  }
  if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Reports a path once for the life of this object, whether it was wanted as an effect or as music.
void MixerAudio::report_once(const std::string& path, const char* what) {
  if (reported_[path]) return;
  reported_[path] = true;
  // A missing or unreadable file has been reported by the engine's audio system already.
  if (eng::sound_file_length(path) < 0) return;
  log_.error(std::string("sound ") + path + " cannot be " + what + ": " + Mix_GetError());
}

// Loads on first use and keeps the chunk until the destructor. A failure is cached as null, so a
// bad file is not decoded again at each play.
Mix_Chunk* MixerAudio::chunk(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = mix_->Mix_LoadWAV(path.c_str());
  if (!c) report_once(path, "decoded");
  chunks_[path] = c;
  return c;
}

Mix_Music* MixerAudio::music(const std::string& path) {
  auto it = musics_.find(path);
  if (it != musics_.end()) return it->second;
  Mix_Music* m = mix_->Mix_LoadMUS(path.c_str());
  if (!m) report_once(path, "streamed");
  musics_[path] = m;
  return m;
}

// Gives the channel on which the key is still sounding, or -1. A channel_ entry outlives its
// sound, so the owner and Mix_Playing are both checked.
int MixerAudio::channel_of(uint64_t key) const {
  if (!open_) return -1;
  auto it = channel_.find(key);
  if (it == channel_.end()) return -1;
  const int ch = it->second;
  if (ch < 0 || static_cast<size_t>(ch) >= owner_.size() || owner_[static_cast<size_t>(ch)] != key) return -1;
  return mix_->Mix_Playing(ch) ? ch : -1;
}

bool MixerAudio::playing(uint64_t key) const {
  if (!open_) return false;
  // 0 in music_key_ means no music, so key 0 must not match it.
  if (key != 0 && key == music_key_) return mix_->Mix_PlayingMusic() != 0;
  return channel_of(key) >= 0;
}

void MixerAudio::play(uint64_t key, const std::string& path, float volume, bool loop, bool is_music) {
  if (!tried_) pending_.push_back({Pending::Play, key, path, volume, loop, is_music});
  if (!open_) return;
  if (is_music) {
    Mix_Music* m = music(path);
    if (!m) return;
    mix_->Mix_VolumeMusic(mix_volume(volume));
    // Music counts plays, so 1 is once; Mix_PlayChannel below counts repeats, so there 0 is once.
    // New music replaces the old, whose key then no longer controls the stream.
    if (mix_->Mix_PlayMusic(m, loop ? -1 : 1) == 0) music_key_ = key;
    if (paused_) mix_->Mix_PauseMusic();
    return;
  }
  Mix_Chunk* c = chunk(path);
  // Done before the null check, so the key's earlier sound ends even when the new file cannot be
  // loaded.
  stop(key);  // play restarts the source
  if (!c) return;
  int ch = mix_->Mix_GroupAvailable(-1);
  if (ch < 0) {  // every channel busy: make more
    const int n = static_cast<int>(owner_.size());
    // From 24 to 48, for instance. Sounds already playing keep their channels, and owner_ grows to
    // match.
    owner_.resize(static_cast<size_t>(mix_->Mix_AllocateChannels(n * 2)), 0);
    ch = mix_->Mix_GroupAvailable(-1);
    if (ch < 0) return;
  }
  mix_->Mix_Volume(ch, mix_volume(volume));  // before it starts, so no sample plays at the old volume
  ch = mix_->Mix_PlayChannel(ch, c, loop ? -1 : 0);
  if (ch < 0) return;
  if (paused_) mix_->Mix_Pause(ch);
  const size_t slot = static_cast<size_t>(ch);
  // The channel's last sound has ended but its key may still point here. If key 7 finished on
  // channel 3 and key 9 takes it, 7 is forgotten, so a later stop(7) cannot touch 9.
  if (owner_[slot] != 0 && owner_[slot] != key) channel_.erase(owner_[slot]);
  owner_[slot] = key;
  channel_[key] = ch;
}

void MixerAudio::stop(uint64_t key) {
  if (!tried_) pending_.push_back({Pending::Stop, key, {}, 0, false, false});
  if (!open_) return;
  if (key != 0 && key == music_key_) {
    mix_->Mix_HaltMusic();
    music_key_ = 0;
    return;
  }
  auto it = channel_.find(key);
  if (it == channel_.end()) return;
  const size_t slot = static_cast<size_t>(it->second);
  // Halts the channel only if this key still owns it; the map entry goes either way.
  if (slot < owner_.size() && owner_[slot] == key) {
    mix_->Mix_HaltChannel(it->second);
    owner_[slot] = 0;
  }
  channel_.erase(it);
}

void MixerAudio::set_volume(uint64_t key, float volume) {
  if (!tried_) pending_.push_back({Pending::Volume, key, {}, volume, false, false});
  if (!open_) return;
  if (key != 0 && key == music_key_) {
    mix_->Mix_VolumeMusic(mix_volume(volume));
    return;
  }
  auto it = channel_.find(key);
  if (it == channel_.end()) return;
  const size_t slot = static_cast<size_t>(it->second);
  // Whether the sound has ended is not checked: play() sets the volume afresh when the channel is
  // reused.
  if (slot < owner_.size() && owner_[slot] == key) mix_->Mix_Volume(it->second, mix_volume(volume));
}

void MixerAudio::set_paused(bool paused) {
  if (!tried_) pending_.push_back({Pending::Pause, 0, {}, 0, paused, false});
  // Kept even without an open device, because play() reads it to start new sounds paused.
  paused_ = paused;
  if (!open_) return;
  if (paused) {
    mix_->Mix_Pause(-1);
    mix_->Mix_PauseMusic();
  } else {
    mix_->Mix_Resume(-1);
    mix_->Mix_ResumeMusic();
  }
}

}  // namespace sdl
