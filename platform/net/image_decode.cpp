#include "platform/net/image_decode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace eng {
namespace {

uint32_t be16(std::string_view b, size_t i) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[i])) << 8) | static_cast<uint8_t>(b[i + 1]);
}
uint32_t be32(std::string_view b, size_t i) { return (be16(b, i) << 16) | be16(b, i + 2); }
uint32_t le16(std::string_view b, size_t i) {
  return static_cast<uint8_t>(b[i]) | (static_cast<uint32_t>(static_cast<uint8_t>(b[i + 1])) << 8);
}
uint32_t le24(std::string_view b, size_t i) {
  return le16(b, i) | (static_cast<uint32_t>(static_cast<uint8_t>(b[i + 2])) << 16);
}
uint32_t le32(std::string_view b, size_t i) { return le16(b, i) | (le16(b, i + 2) << 16); }

bool starts(std::string_view b, std::string_view magic, size_t at = 0) {
  return b.size() >= at + magic.size() && b.substr(at, magic.size()) == magic;
}

bool set(ImageHeader& out, const char* format, int64_t w, int64_t h) {
  out.format = format;
  out.width = static_cast<int>(std::min<int64_t>(w, INT32_MAX));
  out.height = static_cast<int>(std::min<int64_t>(h, INT32_MAX));
  return true;
}

bool jpeg_header(std::string_view b, ImageHeader& out, std::string& error) {
  size_t p = 2;
  while (p < b.size()) {
    if (static_cast<uint8_t>(b[p]) != 0xFF) {
      error = "JPEG image with a broken marker";
      return false;
    }
    while (p < b.size() && static_cast<uint8_t>(b[p]) == 0xFF) ++p;  // fill bytes
    if (p >= b.size()) break;
    const uint8_t m = static_cast<uint8_t>(b[p]);
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {  // markers without a segment
      ++p;
      continue;
    }
    if (m == 0xD9 || m == 0xDA) break;  // end of image or start of scan before any frame
    if (p + 2 >= b.size()) break;
    const uint32_t len = be16(b, p + 1);
    if (len < 2) break;
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      if (p + 8 > b.size()) break;
      return set(out, "JPEG", be16(b, p + 6), be16(b, p + 4));
    }
    p += 1 + len;
  }
  error = "JPEG image without a frame header";
  return false;
}

// A GIF's logical screen may be small while a frame announces a huge picture, and the decoder
// allocates the frame: the size is the largest of the screen and every frame, found by walking
// the blocks as the decoder does (extensions skipped, stray bytes between blocks ignored). A
// file that ends before its first frame gives the screen's size; it has nothing to decode.
bool gif_header(std::string_view b, ImageHeader& out, std::string& error) {
  if (b.size() < 10) {
    error = "GIF image without its header";
    return false;
  }
  uint32_t w = le16(b, 6), h = le16(b, 8);
  size_t p = 13;
  auto skip_table = [&](uint8_t flags) {
    if (flags & 0x80) p += static_cast<size_t>(3) << ((flags & 7) + 1);
  };
  auto skip_sub_blocks = [&] {  // sizes then data, up to an empty block
    while (p < b.size() && b[p] != 0) p += 1 + static_cast<uint8_t>(b[p]);
    ++p;
  };
  if (b.size() > 10) skip_table(static_cast<uint8_t>(b[10]));
  while (p < b.size()) {
    const uint8_t c = static_cast<uint8_t>(b[p++]);
    if (c == 0x3B) break;  // the trailer
    if (c == 0x21) {       // an extension: its label, then sub-blocks
      ++p;
      skip_sub_blocks();
    } else if (c == 0x2C) {  // an image descriptor: left, top, width, height, flags
      if (p + 9 > b.size()) break;
      w = std::max(w, le16(b, p + 4));
      h = std::max(h, le16(b, p + 6));
      const uint8_t flags = static_cast<uint8_t>(b[p + 8]);
      p += 9;
      skip_table(flags);
      ++p;  // the LZW code size
      skip_sub_blocks();
    }
  }
  return set(out, "GIF", w, h);
}

// A PNG's chunks, walked before libpng sees them: each must fit in the bytes there are, and the
// last is IEND. libpng skips a chunk it does not know by reading its declared length, and the
// system's SDL_image reads past the end without stopping it, so a 247-byte file declaring a
// 1.3 GB chunk kept the decoder busy for seconds
// (fuzz/regressions/image_decode/png_chunk_longer_than_file.png).
bool png_chunks_fit(std::string_view b, std::string& error) {
  size_t p = 8;
  while (p + 8 <= b.size()) {
    const uint64_t len = be32(b, p);
    const std::string type(b.substr(p + 4, 4));
    std::string shown;
    for (char c : type) shown += (c >= 0x21 && c < 0x7f) ? c : '?';
    if (len > 0x7fffffffu || len + 12 > b.size() - p) {
      error = "damaged PNG image: its chunk \"" + shown + "\" claims " + std::to_string(len) + " bytes, " +
              std::to_string(b.size() - p > 12 ? b.size() - p - 12 : 0) + " are left";
      return false;
    }
    if (type == "IEND") return true;
    p += 12 + len;
  }
  error = "damaged PNG image: it ends before its IEND chunk";
  return false;
}

}  // namespace

bool read_image_header(std::string_view b, ImageHeader& out, std::string& error) {
  bool known = true;
  if (starts(b, "\x89PNG\r\n\x1a\n")) {
    if (b.size() < 24 || !starts(b, "IHDR", 12)) {
      error = "PNG image without its header";
      return false;
    }
    set(out, "PNG", be32(b, 16), be32(b, 20));
  } else if (starts(b, "\xFF\xD8")) {
    if (!jpeg_header(b, out, error)) return false;
  } else if (starts(b, "GIF87a") || starts(b, "GIF89a")) {
    if (!gif_header(b, out, error)) return false;
  } else if (starts(b, "BM")) {
    if (b.size() < 26) {
      error = "BMP image without its header";
      return false;
    }
    const uint32_t dib = le32(b, 14);
    if (dib == 12) {
      set(out, "BMP", le16(b, 18), le16(b, 20));
    } else {
      const int64_t w = static_cast<int32_t>(le32(b, 18)), h = static_cast<int32_t>(le32(b, 22));
      set(out, "BMP", w < 0 ? -w : w, h < 0 ? -h : h);
    }
  } else if (starts(b, "RIFF") && starts(b, "WEBP", 8)) {
    if (starts(b, "VP8 ", 12) && b.size() >= 30) {
      set(out, "WebP", le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF);
    } else if (starts(b, "VP8L", 12) && b.size() >= 25) {
      const uint32_t bits = le32(b, 21);
      set(out, "WebP", (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    } else if (starts(b, "VP8X", 12) && b.size() >= 30) {
      set(out, "WebP", static_cast<int64_t>(le24(b, 24)) + 1, static_cast<int64_t>(le24(b, 27)) + 1);
    } else {
      error = "WebP image without a readable header";
      return false;
    }
  } else {
    known = false;
  }
  if (!known) {
    error = "not a PNG, JPEG, GIF, BMP or WebP image";
    return false;
  }
  if (out.width <= 0 || out.height <= 0) {
    error = out.format + " image of no size";
    return false;
  }
  return true;
}

bool decode_image(std::string_view bytes, int max_side, DecodedImage& out, std::string& error) {
  ImageHeader h;
  if (!read_image_header(bytes, h, error)) return false;
  if (h.width > max_side || h.height > max_side) {
    error = h.format + " image of " + std::to_string(h.width) + "x" + std::to_string(h.height) + " is larger than " +
            std::to_string(max_side) + " px a side";
    return false;
  }
  // The system's GIF decoder (SDL2_image 2.6) writes through a wild pointer on damaged LZW data;
  // 55 bytes are enough (fuzz/regressions/image_decode/gif_lzw_damaged.gif). A picture from the
  // network never reaches it.
  if (h.format == "GIF") {
    error = "GIF image refused: GIF pictures are not decoded (the system's GIF decoder is unsafe on damaged files)";
    return false;
  }
  if (h.format == "PNG" && !png_chunks_fit(bytes, error)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = std::string("cannot read the image: ") + SDL_GetError();
    return false;
  }
  // The decoder of the format the header names, and only that one: IMG_LoadTyped_RW would try
  // every signature SDL_image knows first, so a WebP file with "<svg" inside went to the SVG
  // parser (fuzz/regressions/image_decode/webp_with_svg_inside.webp).
  SDL_Surface* (*load)(SDL_RWops*) = h.format == "PNG"    ? IMG_LoadPNG_RW
                                     : h.format == "JPEG" ? IMG_LoadJPG_RW
                                     : h.format == "BMP"  ? IMG_LoadBMP_RW
                                                          : IMG_LoadWEBP_RW;
  SDL_Surface* s = load(rw);
  SDL_RWclose(rw);
  if (!s) {
    error = "cannot decode the " + h.format + " image: " + IMG_GetError();
    return false;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) {
    error = std::string("cannot convert the image: ") + SDL_GetError();
    return false;
  }
  if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > max_side || rgba->h > max_side) {
    error = h.format + " image decoded to " + std::to_string(rgba->w) + "x" + std::to_string(rgba->h) +
            ", not the size its header gave";
    SDL_FreeSurface(rgba);
    return false;
  }
  out.width = rgba->w;
  out.height = rgba->h;
  out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  const size_t row = static_cast<size_t>(out.width) * 4;
  SDL_LockSurface(rgba);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.rgba.data() + row * static_cast<size_t>(y),
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y),
                row);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

}  // namespace eng
