// Scene objects: a named node with a transform, optional parts and behaviours.
//
// Objects live in a World and are destroyed only at the end of a frame, so a pointer to an
// object found during a frame stays valid until that frame ends. Code that keeps an object
// across frames holds its ObjectId and asks the world for it again.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/parts.h"

namespace eng {

class World;
class Behaviour;
class Engine;
struct SceneDesc;

// Generation-checked handle; a default one is null.
struct ObjectId {
  uint32_t index = 0;
  uint32_t gen = 0;
  explicit operator bool() const { return gen != 0; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

class Object {
 public:
  Object(World& world, ObjectId id, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  ObjectId id() const { return id_; }
  World& world() const { return world_; }

  // --- activity ---
  bool active_self() const { return active_; }
  bool active() const;  // active here and in every parent
  void set_active(bool on);
  bool destroy_pending() const { return destroy_pending_; }

  // --- hierarchy ---
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  void set_parent(Object* parent, bool keep_world = true);

  // --- transform: local parts as stored, world parts composed through the parents ---
  Vec3 local_position() const { return local_pos_; }
  void set_local_position(Vec3 p);
  Vec3 local_euler() const { return local_euler_; }
  void set_local_euler(Vec3 e);
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s);
  Vec3 position() const;
  void set_position(Vec3 p);
  // World Euler angles in degrees. With no turned parent this is the local angle as stored
  // (not wrapped), so tweens turning by whole turns read back what they wrote.
  Vec3 euler() const;
  void set_euler(Vec3 e);
  Mat3 world_rotation() const;
  Vec3 world_scale() const;

  // --- parts ---
  std::optional<Sprite> sprite;
  std::optional<TiledSprite> tiled;
  std::optional<SpriteAnimator> animator;
  std::optional<SpriteButton> button;
  std::optional<PressBinding> press;
  std::optional<Body> body;
  std::optional<Text> text;
  std::unique_ptr<AudioSource> audio;
  std::unique_ptr<ParticleEmitter> emitter;
  bool visible = true;   // the renderer's flag: hidden objects stay active, findable and hittable
  std::string material;  // shared material name; its texture offset scrolls every user
  // Where a drag tool puts the object back when it is let go: a local position (z 0). The scene
  // gives it: the object's "home" field, or else its scene position.
  Vec2 home{};
  // Where the object belongs once a task puts it away (world x, y), when the scene gives one:
  // a bulb's socket, a tool's peg, a cosmetic's spot on the shelf.
  std::optional<Vec2> place;

  // Box collider (3D trigger kind) and 2D collider. Adding one without a size takes the
  // sprite's bounds. Removing takes effect for events at once and for storage at frame end.
  Collider* box() { return live(box_); }
  Collider* box2d() { return live(box2d_); }
  const Collider* box() const { return live(box_); }
  const Collider* box2d() const { return live(box2d_); }
  Collider& add_box(std::optional<Collider> c = std::nullopt);
  Collider& add_box2d(std::optional<Collider> c = std::nullopt);
  void remove_box();
  void remove_box2d();

  // --- behaviours ---
  // Attaching makes a new copy (awake runs now; start before its first update).
  Behaviour* add_behaviour(std::string_view class_name);
  template <class T>
  T* add() {
    return static_cast<T*>(add_behaviour(T::kClassName));
  }
  // First live copy of the class, or null.
  Behaviour* get_behaviour(std::string_view class_name) const;
  template <class T>
  T* get() const {
    return static_cast<T*>(get_behaviour(T::kClassName));
  }
  // Removes every copy; removing one that is not there does nothing.
  void remove_behaviour(std::string_view class_name);
  template <class T>
  void remove() {
    remove_behaviour(T::kClassName);
  }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
  // Creation order in the world: later objects have larger numbers (draw and hit ties go by it).
  uint64_t order() const { return order_; }

 private:
  // Engine side: the world creates, orders and frees objects; the engine and the scene loader
  // hand them their behaviours and flush what was removed at the end of the frame.
  friend class World;
  friend class Engine;
  friend void instantiate_scene(Engine& engine, const SceneDesc& scene);

  void mark_destroy_pending() { destroy_pending_ = true; }
  std::vector<std::unique_ptr<Behaviour>>& behaviours_mut() { return behaviours_; }
  void flush_removed_parts();
  void adopt_behaviour(std::unique_ptr<Behaviour> b);

  static Collider* live(const std::unique_ptr<Collider>& c) { return c && !c->removed ? c.get() : nullptr; }
  Collider& install(std::unique_ptr<Collider>& slot, std::unique_ptr<Collider>& old, std::optional<Collider> c);
  void propagate_active(bool was, bool now);

  World& world_;
  ObjectId id_;
  std::string name_;
  bool active_ = true;
  bool destroy_pending_ = false;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  Vec3 local_pos_{};
  Vec3 local_euler_{};
  Vec3 local_scale_{1, 1, 1};
  std::unique_ptr<Collider> box_, box2d_;
  std::unique_ptr<Collider> old_box_, old_box2d_;  // removed this frame, freed at frame end
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  bool survives_ = false;  // kept across scene loads
  uint64_t order_ = 0;     // creation order, for deterministic walks
};

}  // namespace eng
