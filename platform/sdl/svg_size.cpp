/*
 * Answers three separate questions about SVG text by scanning the string, without building a tree:
 * what size it declares, whether it exceeds a budget, and whether its tags balance. The functions
 * share no state and need no order of calls. The two checks return an empty string on success and
 * a reason otherwise, so callers test for empty.
 */
#include "platform/sdl/svg_size.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace sdl {

namespace {

// The value of attribute `name` in `tag` (quoted with ' or "), or empty.
std::string attribute(const std::string& tag, const std::string& name) {
  for (size_t p = tag.find(name); p != std::string::npos; p = tag.find(name, p + 1)) {
    // The name must follow whitespace, so looking for width passes over the tail of stroke-width
    // and goes on to the next match.
    if (p == 0 || !std::isspace(static_cast<unsigned char>(tag[p - 1]))) continue;
    size_t q = p + name.size();
    while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
    if (q >= tag.size() || tag[q] != '=') continue;
    ++q;
    while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
    // The value ends at the same kind of quote that opened it, so the other kind may appear
    // inside.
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
  // Commas become spaces so that one format reads both spellings: "0,0,200,100" gives 200 by 100.
  // The outputs are written only on success.
  std::replace(vb.begin(), vb.end(), ',', ' ');
  float x, y, w = 0, h = 0;
  if (!vb.empty() && std::sscanf(vb.c_str(), "%f %f %f %f", &x, &y, &w, &h) == 4 && w > 0 && h > 0) {
    width = w;
    height = h;
    return true;
  }
  // Reached when the viewBox is absent, malformed or not positive. Only the leading number is
  // read, so "64px" counts as 64.
  const std::string ws = attribute(tag, "width"), hs = attribute(tag, "height");
  if (std::sscanf(ws.c_str(), "%f", &w) == 1 && std::sscanf(hs.c_str(), "%f", &h) == 1 && w > 0 && h > 0) {
    width = w;
    height = h;
    return true;
  }
  return false;
}

}  // namespace sdl

namespace sdl {

namespace {

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
}

}  // namespace

std::string svg_over_budget(const std::string& svg, const SvgBudget& budget) {
  if (svg.size() > budget.max_bytes)
    return std::to_string(svg.size()) + " bytes, more than " + std::to_string(budget.max_bytes);
  static const char* const kShapes[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
  size_t shapes = 0;
  for (size_t p = svg.find('<'); p != std::string::npos; p = svg.find('<', p + 1)) {
    size_t e = p + 1;
    while (e < svg.size() && name_char(svg[e])) ++e;
    // The whole name is compared, so linearGradient does not count as line. A closing tag gives an
    // empty name here, because '/' is no name character, so <path></path> counts once.
    const std::string_view name(svg.data() + p + 1, e - p - 1);
    for (const char* s : kShapes)
      if (name == s) ++shapes;
  }
  if (shapes > budget.max_shapes)
    return std::to_string(shapes) + " shapes, more than " + std::to_string(budget.max_shapes);
  return {};
}

std::string svg_incomplete(const std::string& svg) {
  // Names of the elements still open, innermost last. They are views into svg, which must stay
  // unchanged during the scan.
  std::vector<std::string_view> open;
  bool root_seen = false, root_closed = false;
  size_t p = 0;
  auto skip_to = [&](const char* end) {
    const size_t q = svg.find(end, p);
    if (q == std::string::npos) return false;
    p = q + std::strlen(end);
    return true;
  };
  while ((p = svg.find('<', p)) != std::string::npos) {
    // Comments and CDATA are tested before the plain "<!" case, which would match them too and
    // stop at the first '>' inside them.
    if (svg.compare(p, 4, "<!--") == 0) {
      if (!skip_to("-->")) return "a comment is not closed";
      continue;
    }
    if (svg.compare(p, 9, "<![CDATA[") == 0) {
      if (!skip_to("]]>")) return "a CDATA section is not closed";
      continue;
    }
    if (svg.compare(p, 2, "<?") == 0) {
      if (!skip_to("?>")) return "a processing instruction is not closed";
      continue;
    }
    if (svg.compare(p, 2, "<!") == 0) {
      if (!skip_to(">")) return "a declaration is not closed";
      continue;
    }
    const bool closing = p + 1 < svg.size() && svg[p + 1] == '/';
    size_t e = p + (closing ? 2 : 1);
    const size_t name_start = e;
    while (e < svg.size() && name_char(svg[e])) ++e;
    const std::string_view name(svg.data() + name_start, e - name_start);
    if (name.empty()) return "a '<' that starts no element at byte " + std::to_string(p);
    // The end of the tag, past quoted attribute values (which may hold '>').
    char quote = 0;
    while (e < svg.size() && (quote || svg[e] != '>')) {
      if (quote && svg[e] == quote) quote = 0;
      else if (!quote && (svg[e] == '"' || svg[e] == '\'')) quote = svg[e];
      ++e;
    }
    if (e >= svg.size()) return "the tag <" + std::string(closing ? "/" : "") + std::string(name) + " is cut off";
    const bool empty_element = !closing && svg[e - 1] == '/';
    p = e + 1;
    if (root_closed) return "<" + std::string(name) + "> after the end of the document";
    if (closing) {
      // Closing tags must match the innermost open element: in <svg><g></svg> the top is g when
      // </svg> arrives, so that tag is reported.
      if (open.empty() || open.back() != name) return "</" + std::string(name) + "> closes no open element";
      open.pop_back();
      root_closed = open.empty();
      continue;
    }
    if (!root_seen) {
      if (name != "svg") return "the root element is <" + std::string(name) + ">, not <svg>";
      root_seen = true;
    }
    // A self-closing element is never pushed. It ends the document only when nothing is open, as
    // with a lone <svg/>; inside the root the stack is not empty and the scan goes on.
    if (empty_element) root_closed = open.empty();
    else open.push_back(name);
  }
  if (!root_seen) return "no <svg> element";
  if (!open.empty()) return "<" + std::string(open.back()) + "> is not closed (the file ends early)";
  return {};
}

}  // namespace sdl
