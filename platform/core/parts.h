// The optional parts a scene object may carry. Plain data, set from scene files and changed by
// game code; the systems (input, physics, audio, particles, drawing) read them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class AudioSystem;
class Random;

// A texture made at run time (a downloaded picture); 0 is none.
using TextureId = uint32_t;

struct Sprite {
  std::string image;       // asset path under assets/sprites, e.g. "shared/arrow.svg"
  TextureId texture = 0;   // a run-time texture drawn instead of image, when set
  Vec2 size{1, 1};         // world units at scale 1
  Vec2 pivot{0.5f, 0.5f};  // 0..1 of the size; (0, 0.5) grows to the right
  Color color{};
  int order = 0;  // sorting order: higher draws on top and is hit first
  bool flip_x = false, flip_y = false;
  float width() const { return size.x; }
};

struct TiledSprite {
  std::string image;
  Vec2 size{1, 1};
  Vec2 tile{1, 1};  // world size of one tile
  Color color{};
  int order = 0;
};

struct SpriteAnimator {
  std::vector<std::string> frames;  // images, shown in turn on the object's sprite
  float fps = 8;
  bool loop = true;
  bool playing = true;
  float time = 0;
  int frame = 0;
};

// Sends `message` to the object named `target` when tapped: pointer down and up on it.
struct SpriteButton {
  bool enabled = true;
  std::string message;
  std::string target;
  std::optional<int> arg;
};

// Sends `message` to `target` when a pointer goes down on the object.
struct PressBinding {
  std::string message;
  std::string target;
  std::optional<int> arg;
};

// An axis-aligned box in the object's local units, scaled and turned with the object.
struct Collider {
  Vec2 size{1, 1};
  Vec2 center{0, 0};
  bool trigger = false;
  std::string tag;
  bool enabled = true;
  uint64_t serial = 0;   // identity for trigger pairs; new on every add
  bool removed = false;  // set at removal; the part goes at the end of the frame
};

struct Body {
  bool gravity = false;
  float gravity_scale = 1;
  Vec2 velocity{};
};

struct Text {
  std::string text;
  float size = 0.4f;  // letter height in world units
  Color color{0.24f, 0.19f, 0.28f, 1};
  int order = 0;
  bool bold = false;
};

// An audio source: state here, sound from the back end. Play always restarts the clip.
class AudioSource {
 public:
  std::string clip;  // asset path under assets/sounds, e.g. "click.ogg"
  float volume = 1;
  bool loop = false;
  bool play_on_awake = false;
  bool music = false;  // streamed by the back end

  void play();
  void stop();
  bool is_playing() const;
  void set_volume(float v);

  // Engine side.
  void bind(AudioSystem* sys, uint64_t key) {
    sys_ = sys;
    key_ = key;
  }
  uint64_t key() const { return key_; }
  double started_at() const { return started_at_; }

 private:
  AudioSystem* sys_ = nullptr;
  uint64_t key_ = 0;
  bool playing_ = false;
  double started_at_ = 0;
};

struct Particle {
  Vec3 pos;
  Vec2 vel;
  float age = 0, life = 1, size = 0.2f, spin = 0, angle = 0;
};

// A particle emitter: each play starts a new emission; stop ends emission and lets the live
// particles finish.
class ParticleEmitter {
 public:
  std::string image = "shared/star.svg";
  float rate = 10;     // particles per second while emitting
  int burst = 0;       // particles at the start of each play
  float duration = 1;  // seconds of emission when not looping
  bool loop = false;
  float lifetime = 1;
  float speed = 2;
  float spread = 360;    // degrees around direction
  float direction = 90;  // degrees, 90 = up
  float gravity = 0;     // world units per second squared, downwards
  float size = 0.25f;
  Color color{};
  int order = 60;
  bool play_on_awake = false;

  void play();
  void stop();
  bool is_playing() const;
  void emit(int n) { pending_ += n; }

  // Engine side: advance by dt seconds of game time from the emitter's world position.
  void simulate(float dt, Vec3 origin, Random& rng);
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  bool playing_ = false;
  bool emitting_ = false;
  float elapsed_ = 0;
  float carry_ = 0;
  int pending_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace eng
