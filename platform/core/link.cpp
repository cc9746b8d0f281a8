/*
 * Decides by looking at the text alone whether an address may be opened; the functions keep no
 * state. link_opens first applies the length and character limits to the whole address. It then
 * judges a store link by its package name, or a web link by its host and the character that
 * follows.
 */
#include "platform/core/link.h"

#include <algorithm>

namespace eng {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only s is folded to lower case, so prefix must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool plain(std::string_view s) {
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    // The lower bound takes out control characters and the blank, the upper one DEL and every
    // non-ASCII byte.
    if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
  }
  return true;
}

}  // namespace

bool valid_package(std::string_view name) {
  int parts = 0;
  size_t i = 0;
  // The loop runs while i equals the size too, so a trailing dot yields an empty last part and is
  // refused, as is an empty name. "com.game" gives two parts and leaves i at 9, past its size of
  // 8.
  while (i <= name.size()) {
    const size_t dot = std::min(name.find('.', i), name.size());
    const std::string_view part = name.substr(i, dot - i);
    if (part.empty() || !is_alpha(part.front())) return false;
    for (char c : part)
      if (!is_alpha(c) && !is_digit(c) && c != '_') return false;
    ++parts;
    i = dot + 1;
  }
  return parts >= 2;
}

size_t market_prefix(std::string_view url) {
  constexpr std::string_view kMarket = "market://details?id=";
  return starts_with_nocase(url, kMarket) ? kMarket.size() : 0;
}

bool link_opens(std::string_view url) {
  if (url.size() > kMaxLinkLength || !plain(url)) return false;
  if (const size_t m = market_prefix(url)) {
    std::string_view id = url.substr(m);
    // The package name ends at the first '&': "com.a.b&x=1" is judged as "com.a.b".
    return valid_package(id.substr(0, std::min(id.find('&'), id.size())));
  }
  std::string_view rest;
  if (starts_with_nocase(url, "https://")) rest = url.substr(8);
  else if (starts_with_nocase(url, "http://")) rest = url.substr(7);
  else return false;
  size_t host_end = 0;
  // A bracketed address has its own branch because its colons would otherwise end the host early.
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : rest.substr(1, close - 1))
      if (!is_hex(c) && c != ':' && c != '.') return false;
    // Just past the bracket: "[::1]:80" goes on at ':', while "[::1]x" fails the last check.
    host_end = close + 1;
  } else {
    host_end = std::min(rest.find_first_of(":/?#"), rest.size());
    if (host_end == 0) return false;
    for (char c : rest.substr(0, host_end))
      if (!is_alpha(c) && !is_digit(c) && c != '.' && c != '-') return false;
  }
  // After the host, only a port, a path, a query or a fragment.
  return host_end == rest.size() || std::string_view(":/?#").find(rest[host_end]) != std::string_view::npos;
}

}  // namespace eng
