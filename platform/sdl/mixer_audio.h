// Sound through SDL_mixer: effects as Mix_Chunk on mixer channels, music streamed with Mix_Music.
//
// - Chunks and music are loaded once per file and kept (the game has a dozen short clips).
// - Each audio source (its key) owns at most one channel; play restarts the source's sound, stop
//   halts that channel only, and a channel reused by another source no longer answers to the old
//   key. More channels are allocated when all are busy.
// - One music stream at a time (SDL_mixer's rule): playing music replaces the current music;
//   it loops when the source loops.
// - Volume 0..1 maps to 0..128 (MIX_MAX_VOLUME). The mix is made in float and limited
//   (limiter.h), so sounds that overlap never clip.
// - Paused (the game is in the background): every channel and the music stop where they are,
//   and a sound started meanwhile starts paused; resuming lets them all go on.
// - No sound device (SDL_AUDIODRIVER=dummy is a device; a failing one is not): one info line
//   "audio: no sound device (...), running silently" and every call does nothing.
// - Opened later (open_now false): the window opens its sound device once the first frame is up,
//   so start-up does not wait for the device; what is played, stopped or turned up before then
//   is done, in order, when the device opens.
// - A file that cannot be decoded is reported once; a missing or unreadable one is not reported
//   here, the engine's audio system already does that when the clip is first played.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/audio.h"
#include "platform/sdl/limiter.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {
class Log;
}

namespace sdl {

struct MixerApi;

class MixerAudio : public eng::AudioOut {
 public:
  explicit MixerAudio(eng::Log& log, bool open_now = true);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void play(uint64_t key, const std::string& path, float volume, bool loop, bool music) override;
  void stop(uint64_t key) override;
  void set_volume(uint64_t key, float volume) override;
  void set_paused(bool paused) override;

  // Opens the sound device if not tried yet, then does what was asked meanwhile.
  void open_device();
  bool open() const { return open_; }
  // The channel the source `key` sounds on, or -1 (none, or it has finished or been taken).
  int channel_of(uint64_t key) const;
  // Whether the source `key` is sounding now (an effect's channel or the music).
  bool playing(uint64_t key) const;

 private:
  Mix_Chunk* chunk(const std::string& path);
  Mix_Music* music(const std::string& path);
  void report_once(const std::string& path, const char* what);

  // A call made before the device opened.
  struct Pending {
    enum Kind { Play, Stop, Volume, Pause } kind;
    uint64_t key;
    std::string path;
    float volume;
    bool loop, music;
  };

  eng::Log& log_;
  const MixerApi* mix_ = nullptr;     // SDL_mixer, opened with the device
  std::unique_ptr<Limiter> limiter_;  // on the mix, in the audio thread (limiter.h)
  int mix_channels_ = 2;
  bool tried_ = false;  // the device has been opened, or found missing
  bool open_ = false;
  std::vector<Pending> pending_;
  bool audio_subsystem_ = false;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::unordered_map<std::string, Mix_Music*> musics_;
  std::unordered_map<std::string, bool> reported_;
  std::unordered_map<uint64_t, int> channel_;  // source -> channel
  std::vector<uint64_t> owner_;                // channel -> source, 0 for none
  uint64_t music_key_ = 0;
  bool paused_ = false;
};

}  // namespace sdl
