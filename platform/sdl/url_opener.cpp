#include "platform/sdl/url_opener.h"

#include <SDL2/SDL.h>

#include <cctype>

namespace sdl {

namespace {

bool starts_with_nocase(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// No blanks, controls or quotes: the address goes to the OS as one argument, and a store id is
// a package name.
bool plain(const std::string& s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
  return true;
}

}  // namespace

std::string desktop_url(const std::string& url) {
  if (url.size() > 2048 || !plain(url)) return {};
  for (const char* scheme : {"http://", "https://"}) {
    if (starts_with_nocase(url, scheme)) return url.size() > std::char_traits<char>::length(scheme) ? url : std::string{};
  }
  const char* market = "market://details?id=";
  if (starts_with_nocase(url, market)) {
    std::string id = url.substr(std::char_traits<char>::length(market));
    id = id.substr(0, id.find('&'));  // other parameters (referrer ...) mean nothing on the web page
    if (id.empty()) return {};
    for (unsigned char c : id)
      if (!std::isalnum(c) && c != '.' && c != '_') return {};
    return "https://play.google.com/store/apps/details?id=" + id;
  }
  return {};
}

bool open_url(const std::string& url) {
  const std::string target = desktop_url(url);
  if (target.empty()) return false;
  return SDL_OpenURL(target.c_str()) == 0;
}

}  // namespace sdl
