// Cross-promotion: the settings of the promotion server client and the rules its answers must
// pass before they are stored in the game state.
//
// Rules:
// - The link and switch texts are trimmed of surrounding white space before anything else.
// - A promoted link is accepted only when the game's opener opens it (eng::link_opens: at most
//   2048 plain characters, a host or a package name), and then only as
//   "market://details?id=PACKAGE" or as a lower-case http(s) address; anything else counts as
//   unset, so the popup is never offered for a link its button cannot open.
// - The popup never promotes this app: a link that is this app's own store web address, or that
//   names this app's package (the market form's id, or the id query parameter of a web address),
//   keeps it away.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/http.h"

struct PromoSettings {
  // The promotion server's base address ("http://127.0.0.1:8080"); empty turns promotion off.
  std::string server;
  // The store's web host, for this app's own store web address.
  std::string storeWebHost = "https://play.google.com";
  eng::HttpLimits textLimits = eng::HttpLimits::text();
  eng::HttpLimits imageLimits = eng::HttpLimits::image();
  // The client the downloads use; null for the run's own (a service of its engine, made on
  // first use: its worker ends with the engine).
  eng::HttpClient* client = nullptr;
};

namespace eng {
class Engine;
}

// The settings of a run, kept by its engine (the app sets them from --promo-url; a new engine
// starts with these defaults: no server, no promotion).
PromoSettings& promo_settings(eng::Engine& engine);

namespace promo {

inline constexpr const char* kImagePath = "/qorvex-ads/api/getAdImg?id=11";
inline constexpr const char* kLinkPath = "/qorvex-ads/api/getAdPs?id=11";
inline constexpr const char* kStatusPath = "/qorvex-ads/api/getAdStatus?id=11";

std::string trim(std::string_view text);
// The server's base address (any trailing '/' dropped) followed by a path.
std::string address(std::string_view server, const char* path);
// The trimmed link when it is acceptable, else nullopt.
std::optional<std::string> accept_link(std::string_view text);
// The package a link names: the market form's id, or a web address's id query parameter.
std::optional<std::string> package_of(std::string_view link);
// This app's own store web address.
std::string own_store_address(const std::string& web_host, const std::string& app_id);
// Whether a link leads to this app's own store page.
bool promotes_self(const std::string& link, const std::string& own_address, const std::string& app_id);
// The text made safe for one log line: control characters become '?', and it is cut at
// 200 characters.
std::string for_log(std::string_view text);

}  // namespace promo
