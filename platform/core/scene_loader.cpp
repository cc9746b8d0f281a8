/*
 * Turns the JSON text of a scene into a tree of plain descriptions, then builds live engine
 * objects from that tree. Going in, a Reader checks the keys and types of a JSON object and throws
 * Bad at the first fault; parse_scene catches it and hands the text back in `error`. One Ctx
 * travels down the object recursion and gathers names and references, compared only once the last
 * object is read. Going out, instantiate_scene looks up classes and fields without testing the
 * results, so it needs a scene that parse_scene accepted with the same behaviour registry.
 */
#include "platform/core/scene_loader.h"

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/core/engine.h"

namespace eng {

using nlohmann::json;

namespace {

// A content error: the message already names the path inside the file.
struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A view of one JSON value with its path in the file. The value is held by reference, so the
// parsed document must outlive the Reader, while the path is its own copy. Getters that take a
// default use it only when the key is absent: a key set to null or to another type is an error.
class Reader {
 public:
  Reader(const json& j, std::string path) : j_(j), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // With an empty key the fault is put on the value itself. Otherwise the key is added: path
  // `a.json: objects/"Lamp"/sprite` and key `size` give `a.json: objects/"Lamp"/sprite/size: ...`.
  // It never returns, so code after a failed check can count on the checked condition.
  [[noreturn]] void fail(const std::string& key, const std::string& what) const {
    throw Bad(path_ + (key.empty() ? "" : "/" + key) + ": " + what);
  }
  // Every key must be one of `allowed`.
  void only(std::initializer_list<const char*> allowed) const {
    if (!j_.is_object()) fail("", "expected an object");
    for (auto& [k, v] : j_.items()) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || k == a;
      // Without this a misspelt optional key would look absent and its default would be used
      // silently. The message lists the known keys so the right spelling can be found.
      if (!ok) {
        std::string list;
        for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
        fail(k, "unknown field (known: " + list + ")");
      }
    }
  }
  bool has(const char* k) const { return j_.contains(k); }
  const json& at(const char* k) const { return j_.at(k); }
  // The key must exist, so callers test has() first. The new Reader refers into the same document
  // and only the path grows.
  Reader sub(const char* k) const { return Reader(j_.at(k), path_ + "/" + k); }

  // Whole numbers pass too: 3 is read as 3.0.
  float num(const char* k, float def) const {
    if (!has(k)) return def;
    const json& v = j_.at(k);
    if (!v.is_number()) fail(k, "expected a number");
    return v.get<float>();
  }
  int integer(const char* k, int def) const {
    if (!has(k)) return def;
    const json& v = j_.at(k);
    if (!v.is_number_integer()) fail(k, "expected an integer");
    // Read in 64 bits so the range can be tested before narrowing: 3000000000 fits here but is
    // above INT32_MAX and is refused.
    const auto n = v.get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) fail(k, "integer out of range");
    return static_cast<int>(n);
  }
  bool flag(const char* k, bool def) const {
    if (!has(k)) return def;
    const json& v = j_.at(k);
    if (!v.is_boolean()) fail(k, "expected true or false");
    return v.get<bool>();
  }
  std::string text(const char* k, const std::string& def = "") const {
    if (!has(k)) return def;
    const json& v = j_.at(k);
    if (!v.is_string()) fail(k, "expected a string");
    return v.get<std::string>();
  }
  // Demands exactly `n` numbers. It has no default, so callers handle an absent key before
  // calling.
  std::vector<float> floats(const char* k, size_t n) const {
    const json& v = j_.at(k);
    if (!v.is_array() || v.size() != n) fail(k, "expected an array of " + std::to_string(n) + " numbers");
    std::vector<float> out;
    for (auto& e : v) {
      if (!e.is_number()) fail(k, "expected an array of " + std::to_string(n) + " numbers");
      out.push_back(e.get<float>());
    }
    return out;
  }
  Vec2 vec2(const char* k, Vec2 def) const {
    if (!has(k)) return def;
    auto f = floats(k, 2);
    return {f[0], f[1]};
  }
  Vec3 vec3(const char* k, Vec3 def) const {
    if (!has(k)) return def;
    const json& v = j_.at(k);
    // Two numbers set x and y and keep z from the default: [2, 3] becomes (2, 3, 1) for a scale,
    // whose default is all ones, and (2, 3, 0) for a position.
    if (v.is_array() && v.size() == 2) {
      auto f = floats(k, 2);
      return {f[0], f[1], def.z};
    }
    auto f = floats(k, 3);
    return {f[0], f[1], f[2]};
  }
  Color color(const char* k, Color def) const {
    if (!has(k)) return def;
    const json& v = j_.at(k);
    // Three numbers mean an opaque color: [1, 0, 0] becomes (1, 0, 0, 1). Any length other than 3
    // or 4 fails in floats below.
    if (v.is_array() && v.size() == 3) {
      auto f = floats(k, 3);
      return {f[0], f[1], f[2], 1};
    }
    auto f = floats(k, 4);
    return {f[0], f[1], f[2], f[3]};
  }
  // Keeps "not given" apart from a given 0, which a plain default could not do.
  std::optional<int> opt_int(const char* k) const {
    if (!has(k)) return std::nullopt;
    return integer(k, 0);
  }

 private:
  const json& j_;
  std::string path_;
};

// The state of one parse_scene call, shared by the whole recursion. Behaviour fields may name
// objects that come later in the file, so references are only collected here and checked against
// `names` at the end.
struct Ctx {
  SceneCheck check;
  std::map<std::string, std::vector<std::string>> names;  // every object of the scene and its paths
  struct Ref {
    std::string path, name;
  };
  // Each entry keeps the path of the field that holds the reference, because its Reader is gone by
  // the time the name is checked.
  std::vector<Ref> refs;
};

// Checks that an asset named by the scene exists under the assets folder. The fault is reported on
// `key` of `r`, and `what` is the word for the asset in the message.
void need_file(const Ctx& ctx, const Reader& r, const char* key, const std::string& folder, const std::string& file,
               const char* what) {
  // Without an assets folder none of the checks below run, so an empty name passes as well.
  if (ctx.check.assets_dir.empty()) return;
  if (file.empty()) r.fail(key, std::string("empty ") + what + " name");
  // The name must stay below `folder`. Joining an absolute path would drop the part before it, and
  // any ".." is refused, even inside a name such as "a..b.png".
  if (file.find("..") != std::string::npos || file[0] == '/')
    r.fail(key, std::string("bad ") + what + " path \"" + file + "\"");
  const auto p = std::filesystem::path(ctx.check.assets_dir) / folder / file;
  std::error_code ec;
  // The error_code form does not throw: a path that cannot be examined counts as missing.
  if (!std::filesystem::is_regular_file(p, ec))
    r.fail(key, std::string("no such ") + what + " \"" + file + "\" (" + p.string() + ")");
}

// Serves both collider keys. `sized` tells the caller whether the file gave a size, which cannot
// be seen from c.size, since that holds a default otherwise.
Collider read_collider(const Reader& r, bool& sized) {
  r.only({"size", "center", "trigger", "tag", "enabled"});
  Collider c;
  sized = r.has("size");
  c.size = r.vec2("size", c.size);
  if (sized && (c.size.x < 0 || c.size.y < 0)) r.fail("size", "a size cannot be negative");
  c.center = r.vec2("center", c.center);
  c.trigger = r.flag("trigger", false);
  c.tag = r.text("tag");
  c.enabled = r.flag("enabled", true);
  return c;
}

// Tests a value against the declared type of a behaviour field without storing it; set_field
// converts it later. The two switches must agree, because set_field does no type checks of its
// own.
void check_field(Ctx& ctx, const Reader& r, const std::string& key, const json& v, const FieldInfo& f) {
  auto bad = [&] { r.fail(key, std::string("expected ") + field_type_name(f.type)); };
  // Accepts an array of `lo` to `hi` numbers. The short forms, two for a Vec3 and three for a
  // Color, are filled up in set_field.
  auto nums = [&](size_t lo, size_t hi) {
    if (!v.is_array() || v.size() < lo || v.size() > hi) bad();
    for (auto& e : v)
      if (!e.is_number()) bad();
  };
  switch (f.type) {
    case FieldType::Float:
      if (!v.is_number()) bad();
      break;
    case FieldType::Int:
      if (!v.is_number_integer()) bad();
      break;
    case FieldType::Bool:
      if (!v.is_boolean()) bad();
      break;
    case FieldType::String:
      if (!v.is_string()) bad();
      break;
    case FieldType::StringList:
      if (!v.is_array()) bad();
      for (auto& e : v)
        if (!e.is_string()) bad();
      break;
    case FieldType::Vec2:
      nums(2, 2);
      break;
    case FieldType::Vec3:
      nums(2, 3);
      break;
    case FieldType::Color:
      nums(3, 4);
      break;
    case FieldType::Ref:
      // Null is a valid reference to nothing. A string is queued, since the object it names may
      // not have been read yet.
      if (!v.is_string() && !v.is_null()) bad();
      if (v.is_string()) ctx.refs.push_back({r.path() + "/" + key, v.get<std::string>()});
      break;
  }
}

BehaviourDesc read_behaviour(Ctx& ctx, const json& j, const std::string& path) {
  BehaviourDesc d;
  // The short form: "Door" means the same as {"class": "Door"}, enabled and without field values.
  if (j.is_string()) {
    d.cls = j.get<std::string>();
  } else {
    Reader r(j, path);
    r.only({"class", "enabled", "fields"});
    if (!r.has("class")) r.fail("class", "missing behaviour class");
    d.cls = r.text("class");
    d.enabled = r.flag("enabled", true);
  }
  const BehaviourClass* c = registry().find(d.cls);
  if (!c) throw Bad(path + ": unknown behaviour \"" + d.cls + "\"");
  // Checked before it is copied: every valid field is shallow, and a deep one would be copied
  // by recursion.
  static const json kNoFields = json::object();
  // Absent and null fields both become the empty object. It is static because `fields` and the
  // Reader below hold references to it.
  const json& fields = j.is_object() && j.contains("fields") && !j.at("fields").is_null() ? j.at("fields") : kNoFields;
  Reader fr(fields, path + "/fields");
  if (!fields.is_object()) fr.fail("", "expected an object");
  for (auto& [k, v] : fields.items()) {
    // The class's own field table decides which names are allowed, so instantiate_scene can later
    // look up the same names without a test.
    auto it = c->fields.find(k);
    if (it == c->fields.end()) fr.fail(k, "unknown field of " + d.cls);
    check_field(ctx, fr, k, v, it->second);
  }
  d.fields = fields;
  return d;
}

Sprite read_sprite(const Ctx& ctx, const Reader& s) {
  s.only({"image", "size", "pivot", "color", "order", "flip_x", "flip_y"});
  Sprite sp;
  sp.image = s.text("image");
  // A sprite may go without an image, so only a given name is checked. The tiled sprite below
  // passes even an empty name on, which fails when assets are checked.
  if (!sp.image.empty()) need_file(ctx, s, "image", "sprites", sp.image, "image");
  sp.size = s.vec2("size", sp.size);
  sp.pivot = s.vec2("pivot", sp.pivot);
  sp.color = s.color("color", sp.color);
  sp.order = s.integer("order", 0);
  sp.flip_x = s.flag("flip_x", false);
  sp.flip_y = s.flag("flip_y", false);
  return sp;
}

TiledSprite read_tiled(const Ctx& ctx, const Reader& s) {
  s.only({"image", "size", "tile", "color", "order"});
  TiledSprite t;
  t.image = s.text("image");
  need_file(ctx, s, "image", "sprites", t.image, "image");
  t.size = s.vec2("size", t.size);
  t.tile = s.vec2("tile", t.tile);
  if (t.tile.x <= 0 || t.tile.y <= 0) s.fail("tile", "tile size must be above 0");
  t.color = s.color("color", t.color);
  t.order = s.integer("order", 0);
  return t;
}

SpriteAnimator read_animator(const Ctx& ctx, const Reader& s) {
  s.only({"frames", "fps", "loop", "playing"});
  SpriteAnimator a;
  // At least one frame is required, so a parsed animator never has an empty list.
  if (!s.has("frames") || !s.at("frames").is_array() || s.at("frames").empty())
    s.fail("frames", "expected a list of images");
  for (auto& f : s.at("frames")) {
    if (!f.is_string()) s.fail("frames", "expected a list of images");
    a.frames.push_back(f.get<std::string>());
    need_file(ctx, s, "frames", "sprites", a.frames.back(), "image");
  }
  a.fps = s.num("fps", a.fps);
  if (a.fps <= 0) s.fail("fps", "must be above 0");
  a.loop = s.flag("loop", true);
  a.playing = s.flag("playing", true);
  return a;
}

// A button and a press binding both send a message to a target object, with an optional
// argument; `what` names which one lacks a part.
template <class Sends>
void read_message(const Reader& s, const char* what, Sends& m) {
  m.message = s.text("message");
  m.target = s.text("target");
  if (m.message.empty()) s.fail("message", std::string(what) + " needs a message");
  if (m.target.empty()) s.fail("target", std::string(what) + " needs a target object");
  m.arg = s.opt_int("arg");
}

SpriteButton read_button(const Reader& s) {
  s.only({"message", "target", "arg", "enabled"});
  SpriteButton b;
  read_message(s, "a button", b);
  b.enabled = s.flag("enabled", true);
  return b;
}

PressBinding read_press(const Reader& s) {
  s.only({"message", "target", "arg"});
  PressBinding p;
  read_message(s, "a press binding", p);
  return p;
}

Body read_body(const Reader& s) {
  s.only({"gravity", "gravity_scale"});
  Body b;
  b.gravity = s.flag("gravity", false);
  b.gravity_scale = s.num("gravity_scale", 1);
  return b;
}

Text read_text(const Reader& s) {
  s.only({"text", "size", "color", "order", "bold"});
  Text t;
  t.text = s.text("text");
  t.size = s.num("size", t.size);
  t.color = s.color("color", t.color);
  t.order = s.integer("order", 0);
  t.bold = s.flag("bold", false);
  return t;
}

AudioSource read_audio(const Ctx& ctx, const Reader& s) {
  s.only({"clip", "volume", "loop", "play_on_awake", "music"});
  AudioSource a;
  a.clip = s.text("clip");
  need_file(ctx, s, "clip", "sounds", a.clip, "sound");
  a.volume = s.num("volume", 1);
  a.loop = s.flag("loop", false);
  a.play_on_awake = s.flag("play_on_awake", false);
  a.music = s.flag("music", false);
  return a;
}

ParticleEmitter read_emitter(const Ctx& ctx, const Reader& s) {
  s.only({"image", "rate", "burst", "duration", "loop", "lifetime", "speed", "spread", "direction", "gravity", "size",
          "color", "order", "play_on_awake"});
  ParticleEmitter e;
  e.image = s.text("image", e.image);
  // The default image goes through the check as well, so an emitter that names none still needs
  // its default file to exist.
  need_file(ctx, s, "image", "sprites", e.image, "image");
  e.rate = s.num("rate", e.rate);
  e.burst = s.integer("burst", e.burst);
  e.duration = s.num("duration", e.duration);
  e.loop = s.flag("loop", e.loop);
  e.lifetime = s.num("lifetime", e.lifetime);
  e.speed = s.num("speed", e.speed);
  e.spread = s.num("spread", e.spread);
  e.direction = s.num("direction", e.direction);
  e.gravity = s.num("gravity", e.gravity);
  e.size = s.num("size", e.size);
  e.color = s.color("color", e.color);
  e.order = s.integer("order", e.order);
  e.play_on_awake = s.flag("play_on_awake", false);
  // Tested after all values are read, so the defaults are covered too. A rate or burst of 0 is
  // allowed, a lifetime of 0 is not.
  if (e.rate < 0 || e.burst < 0 || e.lifetime <= 0) s.fail("", "rate and burst must not be negative, lifetime above 0");
  return e;
}

// The object's parts, each from its own key; the two colliders take the sprite's bounds unless
// they give a size.
void read_parts(const Ctx& ctx, const Reader& r, ObjectDesc& d) {
  if (r.has("sprite")) d.sprite = read_sprite(ctx, r.sub("sprite"));
  if (r.has("tiled")) d.tiled = read_tiled(ctx, r.sub("tiled"));
  if (r.has("animator")) d.animator = read_animator(ctx, r.sub("animator"));
  if (r.has("button")) d.button = read_button(r.sub("button"));
  if (r.has("press")) d.press = read_press(r.sub("press"));
  if (r.has("collider")) d.box = read_collider(r.sub("collider"), d.box_sized);
  if (r.has("collider2d")) d.box2d = read_collider(r.sub("collider2d"), d.box2d_sized);
  // Only `sprite` can supply bounds; a tiled sprite does not count. This must come after the
  // sprite and both colliders have been read.
  if ((d.box && !d.box_sized) || (d.box2d && !d.box2d_sized))
    if (!d.sprite) r.fail("collider", "a collider without a size takes the sprite's bounds, but there is no sprite");
  if (r.has("body")) d.body = read_body(r.sub("body"));
  if (r.has("text")) d.text = read_text(r.sub("text"));
  if (r.has("audio")) d.audio = read_audio(ctx, r.sub("audio"));
  if (r.has("emitter")) d.emitter = read_emitter(ctx, r.sub("emitter"));
}

// The object's name, which its path is made of: item `index` of the parent's list until it is
// known.
std::string read_name(const json& j, const std::string& parent_path, size_t index) {
  // The name is not known yet, so a fault here is placed by number, as in `objects/3/name`.
  Reader r(j, parent_path + "/" + std::to_string(index));
  if (!j.is_object()) r.fail("", "expected an object");
  if (!j.contains("name") || !j.at("name").is_string()) r.fail("name", "every object needs a name (a string)");
  return j.at("name").get<std::string>();
}

// Reads one object and, by recursion, its children. Its name goes into ctx.names before its
// children are read, so the paths under a name stand in file order, parents first.
ObjectDesc read_object(Ctx& ctx, const json& j, const std::string& parent_path, size_t index, int depth) {
  ObjectDesc d;
  d.name = read_name(j, parent_path, index);
  const std::string path = parent_path + "/\"" + d.name + "\"";
  d.path = path;
  Reader r(j, path);
  // Reading, building and freeing a scene go down the tree by recursion.
  if (depth > kMaxSceneDepth) r.fail("", "objects nested deeper than " + std::to_string(kMaxSceneDepth) + " levels");
  r.only({"name",  "active",   "position", "home",     "place",      "rotation",   "scale",  "sprite",
          "tiled", "animator", "button",   "press",    "collider",   "collider2d", "body",   "text",
          "audio", "emitter",  "visible",  "material", "behaviours", "children",   "comment"});
  // Siblings of one name share a path: the position in the list tells them apart.
  ctx.names[d.name].push_back(path + " (item " + std::to_string(index) + ")");
  d.active = r.flag("active", true);
  d.position = r.vec3("position", {});
  // `home` and `place` stay unset when absent, so build can tell that from a given (0, 0).
  if (r.has("home")) d.home = r.vec2("home", {});
  if (r.has("place")) d.place = r.vec2("place", {});
  d.rotation = r.vec3("rotation", {});
  d.scale = r.vec3("scale", {1, 1, 1});
  d.visible = r.flag("visible", true);
  d.material = r.text("material");
  read_parts(ctx, r, d);
  if (r.has("behaviours")) {
    const json& list = r.at("behaviours");
    if (!list.is_array()) r.fail("behaviours", "expected a list");
    for (size_t i = 0; i < list.size(); ++i)
      d.behaviours.push_back(read_behaviour(ctx, list[i], path + "/behaviours/" + std::to_string(i)));
  }
  if (r.has("children")) {
    const json& list = r.at("children");
    if (!list.is_array()) r.fail("children", "expected a list");
    for (size_t i = 0; i < list.size(); ++i)
      d.children.push_back(read_object(ctx, list[i], path + "/children", i, depth + 1));
  }
  return d;
}

}  // namespace

std::optional<SceneDesc> parse_scene(const std::string& text, const std::string& file, const SceneCheck& check,
                                     std::string& error) {
  // This form reports bad input as a discarded value instead of throwing. The text is parsed a
  // second time only on failure, to get the message with the position.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    // Point at the line of the fault.
    try {
      json again = json::parse(text);
      (void)again;
    } catch (const json::exception& e) {  // a parse error, or a number too large (out_of_range)
      error = file + ": not valid JSON: " + e.what();
      return std::nullopt;
    }
    error = file + ": not valid JSON";
    return std::nullopt;
  }
  try {
    Ctx ctx{check, {}, {}};
    SceneDesc scene;
    scene.file = file;
    // The root path is the file name, so messages from every Reader made below it begin with the
    // file.
    Reader r(j, file + ":");
    r.only({"name", "camera", "objects", "comment"});
    scene.name = r.text("name");
    if (r.has("camera")) {
      Reader c = r.sub("camera");
      c.only({"half_height", "aspect", "center", "background"});
      Camera cam;
      cam.half_height = c.num("half_height", cam.half_height);
      cam.aspect = c.num("aspect", cam.aspect);
      // Tests the final values, whether given or default. Without a camera key scene.camera stays
      // empty.
      if (cam.half_height <= 0 || cam.aspect <= 0) c.fail("", "half_height and aspect must be above 0");
      cam.center = c.vec2("center", cam.center);
      cam.background = c.color("background", cam.background);
      scene.camera = cam;
    }
    if (!r.has("objects") || !r.at("objects").is_array()) r.fail("objects", "expected a list of objects");
    const json& list = r.at("objects");
    for (size_t i = 0; i < list.size(); ++i)
      scene.objects.push_back(read_object(ctx, list[i], file + ": objects", i, 1));
    // Possible only now that all objects are read: a reference may point forward, or to an object
    // at any depth.
    for (auto& ref : ctx.refs)
      if (!ctx.names.count(ref.name)) throw Bad(ref.path + ": no object \"" + ref.name + "\" in this scene");
    // find() and references reach only the first of a name: more are most likely a mistake.
    for (const auto& [name, paths] : ctx.names) {
      if (paths.size() < 2) continue;
      // With six objects named "Lamp" this gives `6 objects named "Lamp": ` and the first four
      // paths joined by " and ", then " and 2 more".
      std::string w = std::to_string(paths.size()) + " objects named \"" + name + "\": ";
      constexpr size_t kNamed = 4;  // a line stays readable
      for (size_t i = 0; i < paths.size() && i < kNamed; ++i) w += (i ? " and " : "") + paths[i];
      if (paths.size() > kNamed) w += " and " + std::to_string(paths.size() - kNamed) + " more";
      scene.warnings.push_back(w + "; lookups by name find the first");
    }
    return scene;
  } catch (const Bad& e) {
    error = e.what();
  } catch (const json::exception& e) {
    // Library errors do not know the scene file, so its name is put in front; a Bad already
    // carries it.
    error = file + ": " + e.what();
  }
  return std::nullopt;
}

namespace {

// A behaviour waiting for its awake. The pointer does not own it: the object took it over in
// adopt_behaviour.
struct Made {
  Behaviour* b;
  const BehaviourDesc* d;
  bool enabled;
};

// Writes one value into the member that f.address finds, cast according to f.type. A type that
// does not match the real member would corrupt memory, so the field table must be right and the
// value must have passed check_field.
void set_field(World& world, const std::vector<Object*>& scene_objects, Behaviour& b, const FieldInfo& f,
               const json& v) {
  void* p = f.address(b);
  // Fills up short arrays: [4, 5] for a Vec3 gives (4, 5, 0), and [1, 0, 0] for a Color gets alpha
  // 1.
  auto arr = [&](size_t i, float def) { return i < v.size() ? v[i].get<float>() : def; };
  switch (f.type) {
    case FieldType::Float:
      *static_cast<float*>(p) = v.get<float>();
      break;
    case FieldType::Int:
      *static_cast<int*>(p) = v.get<int>();
      break;
    case FieldType::Bool:
      *static_cast<bool*>(p) = v.get<bool>();
      break;
    case FieldType::String:
      *static_cast<std::string*>(p) = v.get<std::string>();
      break;
    case FieldType::StringList:
      *static_cast<std::vector<std::string>*>(p) = v.get<std::vector<std::string>>();
      break;
    case FieldType::Vec2:
      *static_cast<Vec2*>(p) = {arr(0, 0), arr(1, 0)};
      break;
    case FieldType::Vec3:
      *static_cast<Vec3*>(p) = {arr(0, 0), arr(1, 0), arr(2, 0)};
      break;
    case FieldType::Color:
      *static_cast<Color*>(p) = {arr(0, 1), arr(1, 1), arr(2, 1), arr(3, 1)};
      break;
    case FieldType::Ref: {
      // Starts out pointing at nothing, which is what null leaves. For a string the first object
      // of that name wins, in the order build made them.
      ObjectRef ref{&world, {}};
      if (v.is_string())
        for (Object* o : scene_objects)
          if (o->name() == v.get<std::string>()) {
            ref.id = o->id();
            break;
          }
      *static_cast<ObjectRef*>(p) = ref;
      break;
    }
  }
}

// A collider as the scene file gives it; without a size of its own it keeps the sprite's
// bounds that add_box gave it.
void take_flags(Collider& c, const Collider& file) {
  c.trigger = file.trigger;
  c.tag = file.tag;
  c.enabled = file.enabled;
}

// Creates an object and its subtree, parent first. `made_objects` and `pairs` are filled in that
// same file order, which later decides name lookups and the order of awake. `pairs` points into
// the description, so the scene must stay unchanged until instantiate_scene ends.
void build(Engine& engine, const ObjectDesc& d, Object* parent, std::vector<Object*>& made_objects,
           std::vector<std::pair<Object*, const ObjectDesc*>>& pairs) {
  Object& o = engine.create(d.name, parent);
  o.set_active(d.active);  // before any behaviour exists, so nobody hears it
  made_objects.push_back(&o);
  pairs.push_back({&o, &d});
  o.set_local_position(d.position);
  // Without a home of its own the object takes its local x and y position as home.
  o.home = d.home ? *d.home : Vec2{d.position.x, d.position.y};
  o.place = d.place;
  o.set_local_euler(d.rotation);
  o.set_local_scale(d.scale);
  o.sprite = d.sprite;
  o.tiled = d.tiled;
  o.animator = d.animator;
  o.button = d.button;
  o.press = d.press;
  o.body = d.body;
  o.text = d.text;
  o.visible = d.visible;
  o.material = d.material;
  // Objects of one material share an entry, and try_emplace leaves an existing offset as it is.
  if (!d.material.empty()) engine.world().material_offsets.try_emplace(d.material, Vec2{});
  // The sprite must already be set, because add_box is given no size when the file has none and
  // then uses the sprite's bounds. The flags are copied afterwards in both cases.
  if (d.box) take_flags(o.add_box(d.box_sized ? d.box : std::nullopt), *d.box);
  if (d.box2d) take_flags(o.add_box2d(d.box2d_sized ? d.box2d : std::nullopt), *d.box2d);
  if (d.audio) {
    o.audio = std::make_unique<AudioSource>(*d.audio);
    // Serials come from the same world counter as those of behaviours. All objects are built
    // first, so every audio source gets its serial before the first behaviour does.
    o.audio->bind(&engine.audio(), engine.world().next_serial());
  }
  if (d.emitter) o.emitter = std::make_unique<ParticleEmitter>(*d.emitter);
  // The depth of this recursion is bounded by the kMaxSceneDepth check in read_object.
  for (auto& c : d.children) build(engine, c, &o, made_objects, pairs);
}

}  // namespace

void instantiate_scene(Engine& engine, const SceneDesc& scene) {
  std::vector<Object*> objects;
  std::vector<std::pair<Object*, const ObjectDesc*>> pairs;
  // Every object must exist before any field is set, since a reference may name an object further
  // down the file.
  for (auto& d : scene.objects) build(engine, d, nullptr, objects, pairs);
  // Behaviours: created with their fields set, then awake in file order once all exist.
  std::vector<Made> made;
  for (auto& [o, d] : pairs) {
    for (auto& bd : d->behaviours) {
      const BehaviourClass* c = registry().find(bd.cls);
      auto owned = c->make();
      // Taken before ownership moves to the object below; `owned` is empty after that.
      Behaviour* b = owned.get();
      b->bind(&engine, o, c, engine.world().next_serial());
      b->set_enabled_raw(bd.enabled);
      // Fields the file leaves out keep the values the class gave them in make().
      for (auto& [k, v] : bd.fields.items()) set_field(engine.world(), objects, *b, c->fields.find(k)->second, v);
      o->adopt_behaviour(std::move(owned));
      engine.world().index_behaviour(*b);
      made.push_back({b, &bd, bd.enabled});
    }
  }
  // A separate pass, so an awake can already reach every behaviour of the scene with its fields
  // set.
  for (auto& m : made) {
    // An earlier awake may have removed this behaviour or marked its object for destruction; it is
    // then never woken.
    if (m.b->removed() || m.b->object().destroy_pending()) continue;
    m.b->awake();
    // Asked after awake, because awake itself may disable or remove the behaviour.
    if (m.b->live()) m.b->on_enable();
  }
}

}  // namespace eng
