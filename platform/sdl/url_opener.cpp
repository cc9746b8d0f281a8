/*
 * Maps an address to one a desktop browser can open and passes it to SDL; a refused address
 * becomes an empty string, for which open_url returns false without calling SDL.
 */
#include "platform/sdl/url_opener.h"

#include <SDL2/SDL.h>

#include "platform/core/link.h"

namespace sdl {

std::string desktop_url(const std::string& url) {
  if (!eng::link_opens(url)) return {};
  if (const size_t m = eng::market_prefix(url)) {
    std::string id = url.substr(m);
    id = id.substr(0, id.find('&'));  // other parameters (referrer ...) mean nothing on the web page
    return "https://play.google.com/store/apps/details?id=" + id;
  }
  return url;
}

bool open_url(const std::string& url) {
  const std::string target = desktop_url(url);
  if (target.empty()) return false;
  return SDL_OpenURL(target.c_str()) == 0;
}

}  // namespace sdl
