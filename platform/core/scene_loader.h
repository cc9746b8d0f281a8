// Scene files: scenes/<name>.json, validated as a whole before anything is created, so a broken
// file changes nothing and its error names the file, the object path and the field:
//   scenes/bedroom.json: objects/"Bedroom"/children/"vacume"/sprite/image: no such image "x.svg"
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/camera.h"
#include "platform/core/object.h"

namespace eng {

class Engine;

struct BehaviourDesc {
  std::string cls;
  bool enabled = true;
  nlohmann::json fields;  // validated against the class's field table
};

struct ObjectDesc {
  std::string name;
  bool active = true;
  Vec3 position{}, rotation{}, scale{1, 1, 1};
  std::optional<Vec2> home;  // only where it is not the scene position
  std::optional<Vec2> place;
  std::optional<Sprite> sprite;
  std::optional<TiledSprite> tiled;
  std::optional<SpriteAnimator> animator;
  std::optional<SpriteButton> button;
  std::optional<PressBinding> press;
  std::optional<Collider> box, box2d;
  bool box_sized = false, box2d_sized = false;  // false: take the sprite's bounds
  std::optional<Body> body;
  std::optional<Text> text;
  std::optional<AudioSource> audio;
  std::optional<ParticleEmitter> emitter;
  bool visible = true;
  std::string material;
  std::vector<BehaviourDesc> behaviours;
  std::vector<ObjectDesc> children;
  std::string path;  // for errors found later (object references)
};

// Objects nest at most this deep (a top-level object is at depth 1).
inline constexpr int kMaxSceneDepth = 64;

struct SceneDesc {
  std::string name;
  std::string file;
  std::optional<Camera> camera;
  std::vector<ObjectDesc> objects;
  // What loads but is most likely a mistake (objects of one name), each naming their paths.
  std::vector<std::string> warnings;
};

struct SceneCheck {
  std::string assets_dir;  // empty: do not check that images and sounds exist
};

// Parses and validates; nullopt and `error` on the first fault.
std::optional<SceneDesc> parse_scene(const std::string& text, const std::string& file, const SceneCheck& check,
                                     std::string& error);

// Creates the objects of a validated scene: parts, behaviours with their field values, object
// references resolved by name among the scene's objects (checked by parse_scene), then awake of
// every behaviour in file order.
void instantiate_scene(Engine& engine, const SceneDesc& scene);

}  // namespace eng
