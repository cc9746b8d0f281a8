// Scene files: any text either parses into a scene or gives one error that starts with the
// file's name; a scene that parses holds only named objects.
#include <string>

#include "fuzz/harnesses.h"
#include "platform/core/scene_loader.h"

namespace tidy_fuzz {
namespace {

void check_objects(const std::vector<eng::ObjectDesc>& objects) {
  for (const eng::ObjectDesc& o : objects) {
    if (o.path.empty()) broken("scene_loader", "an object without its path for later errors", o.name.c_str());
    check_objects(o.children);
  }
}

}  // namespace

int scene_loader(const uint8_t* data, size_t size) {
  static const eng::SceneCheck check{std::string(TIDY_SOURCE_DIR) + "/assets"};
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto scene = eng::parse_scene(text, "fuzz.json", check, error);
  if (scene) {
    check_objects(scene->objects);
  } else if (error.rfind("fuzz.json", 0) != 0) {
    broken("scene_loader", "an error that does not name the file", error.c_str());
  }
  return 0;
}

}  // namespace tidy_fuzz
