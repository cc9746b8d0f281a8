// Decoding a downloaded picture into RGBA pixels, with a dimension cap checked from the file's
// header before any pixel is decoded (a small file can announce a huge picture).
//
// Formats: PNG, JPEG, BMP and WebP (SDL2_image decodes them). GIF headers are read, but GIF
// pictures are refused: the system's GIF decoder is unsafe on damaged files. Anything else, a
// header that cannot be read, a side over the cap, or a decoder failure is an error with a
// reason; no pixels are returned then. Safe to call off the main thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

struct ImageHeader {
  std::string format;  // "PNG", "JPEG", "GIF", "BMP", "WebP"
  int width = 0, height = 0;
};

inline constexpr int kMaxImageSide = 2048;

// The format and size announced by the header; false with a reason.
bool read_image_header(std::string_view bytes, ImageHeader& out, std::string& error);

// Decodes bytes of one of the formats above; false with a reason.
bool decode_image(std::string_view bytes, int max_side, DecodedImage& out, std::string& error);

}  // namespace eng
