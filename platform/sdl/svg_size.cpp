#include "platform/sdl/svg_size.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace sdl {

namespace {

// The value of attribute `name` in `tag` (quoted with ' or "), or empty.
std::string attribute(const std::string& tag, const std::string& name) {
  for (size_t p = tag.find(name); p != std::string::npos; p = tag.find(name, p + 1)) {
    if (p == 0 || !std::isspace(static_cast<unsigned char>(tag[p - 1]))) continue;
    size_t q = p + name.size();
    while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
    if (q >= tag.size() || tag[q] != '=') continue;
    ++q;
    while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
    const size_t end = tag.find(tag[q], q + 1);
    if (end == std::string::npos) return {};
    return tag.substr(q + 1, end - q - 1);
  }
  return {};
}

}  // namespace

bool svg_size(const std::string& svg, float& width, float& height) {
  const size_t open = svg.find("<svg");
  if (open == std::string::npos) return false;
  const size_t close = svg.find('>', open);
  if (close == std::string::npos) return false;
  const std::string tag = svg.substr(open, close - open);
  std::string vb = attribute(tag, "viewBox");
  std::replace(vb.begin(), vb.end(), ',', ' ');
  float x, y, w = 0, h = 0;
  if (!vb.empty() && std::sscanf(vb.c_str(), "%f %f %f %f", &x, &y, &w, &h) == 4 && w > 0 && h > 0) {
    width = w;
    height = h;
    return true;
  }
  const std::string ws = attribute(tag, "width"), hs = attribute(tag, "height");
  if (std::sscanf(ws.c_str(), "%f", &w) == 1 && std::sscanf(hs.c_str(), "%f", &h) == 1 && w > 0 && h > 0) {
    width = w;
    height = h;
    return true;
  }
  return false;
}

}  // namespace sdl
