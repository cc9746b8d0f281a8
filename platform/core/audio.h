// Audio sources' clock and the back end they sound through. State lives in AudioSource; this
// system knows each clip's length (so "is playing" is exact headless too) and forwards play and
// stop to the back end (SDL_mixer in a window, nothing headless).
//
// Levels, on top of each source's own volume (set here, so the back end's mixing stays its own):
// - the sound switch: off, nothing reaches the back end (what sounds stops, what is played is
//   not started); on again, the loops still playing (the music, a vacuum held) start afresh;
// - the music's duck: music sounds at that fraction (half while a full-screen advert is up).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace eng {

class Log;

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  virtual void play(uint64_t key, const std::string& path, float volume, bool loop, bool music) = 0;
  virtual void stop(uint64_t key) = 0;
  virtual void set_volume(uint64_t key, float volume) = 0;
  // Pauses every sound where it is (the game went to the background), or lets them go on.
  virtual void set_paused(bool paused) = 0;
};

class AudioSystem {
 public:
  AudioSystem(std::string sounds_dir, Log& log, std::function<double()> real_now);

  void set_out(AudioOut* out);
  // Seconds; 0 for a missing or unreadable clip (reported once).
  float clip_length(const std::string& clip);
  std::string path_of(const std::string& clip) const { return dir_ + "/" + clip; }
  double now() const { return now_(); }

  void play(uint64_t key, const std::string& clip, float volume, bool loop, bool music);
  void stop(uint64_t key);
  void set_volume(uint64_t key, float volume);
  // --- levels ---
  void set_sound_on(bool on);
  bool sound_on() const { return sound_on_; }
  void set_music_duck(float factor);
  float music_duck() const { return duck_; }
  // The volume the back end is given for a source of `volume`.
  float level(float volume, bool music) const { return volume * (music ? duck_ : 1.0f); }

  // Every sound stops where it is, or goes on; a back end attached meanwhile hears it too.
  void set_paused(bool paused);
  bool paused() const { return paused_; }

 private:
  std::string dir_;
  Log& log_;
  std::function<double()> now_;
  AudioOut* out_ = nullptr;
  bool paused_ = false;
  bool sound_on_ = true;
  float duck_ = 1;
  struct Live {
    std::string path;
    float volume;
    bool loop, music;
  };
  std::map<uint64_t, Live> live_;  // what the sources asked to play, in the order of the sources
  std::unordered_map<std::string, float> lengths_;
};

// Length in seconds of an Ogg Vorbis stream or a PCM WAV file, from its headers; < 0 if unknown.
float sound_file_length(const std::string& path);

}  // namespace eng
