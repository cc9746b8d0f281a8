// Textures made at run time (a downloaded picture): RGBA pixels kept by id until released.
// The renderer uploads them when first drawn; a sprite names one by its TextureId.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/parts.h"

namespace eng {

struct TextureData {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
  uint32_t version = 0;       // bumps when the pixels change
};

class TextureStore {
 public:
  TextureId create(int width, int height, std::vector<uint8_t> rgba) {
    TextureId id = ++next_;
    textures_[id] = TextureData{width, height, std::move(rgba), 1};
    return id;
  }
  const TextureData* get(TextureId id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : &it->second;
  }
  void release(TextureId id) { textures_.erase(id); }

 private:
  std::unordered_map<TextureId, TextureData> textures_;
  TextureId next_ = 0;
};

}  // namespace eng
