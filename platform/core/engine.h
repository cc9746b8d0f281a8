// The engine: owns the world and every system, and runs the frame.
//
// One frame, in this order (Engine::frame):
//   1. input       back end poll; pointer down/up callbacks, button taps, press bindings
//   2. start       start() of behaviours that have not started
//   3. update      update() of live behaviours
//   4. drag        pointer_drag() every frame while a pointer is held on an object; a
//                  behaviour attached to a held object joins the hold (hears down, drags, up)
//   5. physics     fixed steps of 0.02 s game time: gravity, then trigger enter/stay/exit
//   6. tweens      both tween facilities, then their completion calls
//   7. scheduler   delayed calls and routines
//   8. end         removals of behaviours, colliders and objects; then a requested scene load
//   9. present     particles and animators advance; the back end draws and sounds
// While the game is paused in the background (platform/core/pause.h) a frame only polls the back end
// and hands it an empty present: no time passes and no phase runs.
// Deterministic: the same input, seed and frame step give the same log.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/app.h"
#include "platform/core/audio.h"
#include "platform/core/backend.h"
#include "platform/core/camera.h"
#include "platform/core/chain_tween.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/pause.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/services.h"
#include "platform/core/textures.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

namespace eng {

struct EngineConfig {
  std::string root;                     // folder holding scenes/ and assets/
  std::string data_dir;                 // preferences live here; empty keeps them in memory
  std::vector<std::string> scene_dirs;  // searched before root/scenes (test fixtures)
  uint64_t seed = 1;
  bool headless = false;
};

class Scheduler;
class Physics;
class Pointers;
struct Finger;

class Engine {
 public:
  explicit Engine(EngineConfig cfg);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const EngineConfig& config() const { return cfg_; }
  World& world() { return world_; }
  Tweens& tweens() { return *tweens_; }
  ChainTweens& chain() { return *chain_; }
  Input& input() { return input_; }
  Camera& camera() { return camera_; }
  Log& log() { return log_; }
  Prefs& prefs() { return *prefs_; }
  Random& random() { return random_; }
  AudioSystem& audio() { return *audio_; }
  App& app() { return app_; }
  // The pause in the background; paused() is its short form.
  Pause& pause() { return pause_; }
  bool paused() const { return pause_.paused(); }
  TextureStore& textures() { return textures_; }
  // The game's state of this run (platform/core/services.h).
  Services& services() { return services_; }
  const Services& services() const { return services_; }
  void set_backend(Backend* b);
  Backend* backend() const { return backend_; }

  // --- time ---
  float delta_time() const { return dt_; }                  // game seconds of this frame
  float time() const { return static_cast<float>(time_); }  // game seconds since start
  double time_precise() const { return time_; }
  float real_delta() const { return real_dt_; }
  double real_time() const { return real_time_; }  // virtual when headless
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
  uint64_t frame_count() const { return frame_; }
  static constexpr float kPhysicsStep = 0.02f;

  // --- scenes ---
  // Takes effect at the end of the frame; the last request of a frame wins.
  void load_scene(std::string name);
  // Loads at once (start-up and tests); false with a reason, and nothing changes.
  bool load_scene_now(const std::string& name, std::string& error);
  const std::string& scene_name() const { return scene_; }
  std::string scene_path(const std::string& name) const;
  bool scene_load_pending() const { return pending_scene_.has_value(); }

  // --- objects ---
  Object* find(std::string_view name) const { return world_.find(name); }
  Object& create(std::string name, Object* parent = nullptr);
  void destroy(Object& o) { world_.destroy(o); }
  void dont_destroy_on_load(Object& o);
  // Attaches a behaviour by class name; null (and an error line) for an unknown class.
  Behaviour* attach(Object& o, std::string_view class_name);

  // --- messages: call a method by name on every live behaviour of an object that has it ---
  bool send(Object& o, std::string_view method, const int* arg = nullptr);
  // By object name; a missing object or receiver is logged, never fatal.
  bool send(std::string_view target, std::string_view method, const int* arg = nullptr);

  // --- delayed calls and routines, owned by a behaviour ---
  void invoke(Behaviour& b, std::string_view method, float delay);
  void start_routine(Behaviour& b, Routine r);
  void end_calls_of(const Behaviour& b);

  // --- the frame ---
  void frame(double real_dt);
  // The id of the object that a pointer went down on, if one is held there.
  bool is_pressed(const Object& o) const;
  // What a finger going down at this world point would hit now (null: nothing).
  Object* object_at(Vec2 world) const;
  // The behaviour hears touch_began() whenever a finger goes down on the game, before the
  // object it hits does; it stops hearing it when it is removed or its object goes.
  void watch_touches(Behaviour& b);
  // Blocks pointer events (a full-screen ad is up); the overlay sees them instead.
  std::function<bool(const PointerEvent&)> input_overlay;
  // Called once a frame after the scheduler (the ads SDK's event delivery hooks in here).
  std::function<void()> on_late_frame;
  // The back key goes first to what covers the game (a full-screen advert, the parental gate,
  // the promotion popup): in the input phase, handlers are asked from the highest order down
  // until one returns true; that one took the press, and the game's behaviours do not see it.
  // Returns an id for remove_back_handler.
  int add_back_handler(int order, std::function<bool()> handler);
  void remove_back_handler(int id);

 private:
  // A behaviour switched on or off tells its engine (Behaviour::set_enabled).
  friend class Behaviour;
  void behaviour_disabled(Behaviour& b);
  void behaviour_enabled(Behaviour& b);

  // Pointer routing (pointers.cpp).
  void input_phase();
  void drag_phase();
  void join_hold(Finger& f, Object& o);
  void press_behaviour(uint64_t serial);
  void start_phase();
  void update_phase();
  void end_of_frame();
  void present_phase();
  void paused_frame();
  void apply_scene_load(const std::string& name);
  void object_freed(Object& o);

  EngineConfig cfg_;
  Services services_;  // before the systems: it outlives them
  Log log_;
  World world_;
  Input input_;
  Camera camera_;
  Random random_;
  App app_;
  Pause pause_;
  TextureStore textures_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<ChainTweens> chain_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Pointers> pointers_;
  Backend* backend_ = nullptr;

  float dt_ = 0, real_dt_ = 0, time_scale_ = 1;
  double time_ = 0, real_time_ = 0;
  uint64_t frame_ = 0;
  std::string scene_;
  std::optional<std::string> pending_scene_;
  std::vector<PointerEvent> held_ups_;    // releases that came while paused, for the next frame
  std::vector<uint64_t> touch_watchers_;  // serials of behaviours that hear every touch
  struct BackHandler {
    int id, order;
    std::function<bool()> fn;
  };
  std::vector<BackHandler> back_handlers_;  // highest order first; equal orders: the latest first
  int next_back_handler_ = 1;
};

}  // namespace eng
