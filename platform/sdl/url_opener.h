// Opening addresses on the desktop for eng::App::opener: http and https through SDL_OpenURL;
// a store address "market://details?id=X" opens the store's web page for X. Anything else is
// refused (eng::link_opens, the rule the promotion popup offers links by). Never through a shell.
#pragma once
#include <string>

namespace sdl {

// The address to hand to the system for `url`, or empty when it is refused.
std::string desktop_url(const std::string& url);

// Opens `url` in the system's browser; false when refused or when SDL_OpenURL fails.
bool open_url(const std::string& url);

}  // namespace sdl
