// Pictures from the promotion server: decode_image either gives pixels within the cap (as many
// bytes as the size says) or says why not. The cap is small here so that the fuzzer runs fast;
// an input that makes the decoder allocate far more than the cap allows is caught by libFuzzer's
// memory limit (tools/fuzz.sh sets it).
#include <string>
#include <string_view>

#include "fuzz/harnesses.h"
#include "platform/net/image_decode.h"

namespace tidy_fuzz {

int image_decode(const uint8_t* data, size_t size) {
  constexpr int kCap = 256;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  eng::DecodedImage img;
  std::string error;
  if (!eng::decode_image(bytes, kCap, img, error)) {
    if (error.empty()) broken("image_decode", "a refused picture without a reason");
    if (!img.rgba.empty()) broken("image_decode", "pixels left over from a refused picture");
    return 0;
  }
  if (img.width <= 0 || img.height <= 0 || img.width > kCap || img.height > kCap)
    broken("image_decode", "a picture outside the cap",
           (std::to_string(img.width) + "x" + std::to_string(img.height)).c_str());
  if (img.rgba.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4)
    broken("image_decode", "pixel bytes that do not match the size");
  eng::ImageHeader h;
  if (!eng::read_image_header(bytes, h, error)) broken("image_decode", "decoded a picture whose header does not read");
  return 0;
}

}  // namespace tidy_fuzz
