/*
 * Turns text from the promotion server into something the game may use, and decides whether a link
 * would lead back to this app. accept_link trims first and then filters by form, while
 * promotes_self relies on package_of to read the package out of either link form. The functions in
 * promo keep no state, so each result depends only on its arguments.
 */
#include "monetisation/Promotion.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/link.h"

PromoSettings& promo_settings(eng::Engine& engine) { return engine.services().get<PromoSettings>(); }

namespace promo {
namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::string trim(std::string_view t) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return std::string(t);
}

// An empty server yields the bare path, so a caller has to test for an empty setting itself.
std::string address(std::string_view server, const char* path) {
  while (!server.empty() && server.back() == '/') server.remove_suffix(1);
  return std::string(server) + path;
}

std::optional<std::string> accept_link(std::string_view text) {
  const std::string link = trim(text);
  // Offered only what the opener opens; on top, the store form names exactly one package and
  // schemes are lower case, as the store writes them.
  if (!eng::link_opens(link)) return std::nullopt;
  constexpr std::string_view kMarket = "market://details?id=";
  if (starts_with(link, kMarket)) {
    if (eng::valid_package(std::string_view(link).substr(kMarket.size()))) return link;
    return std::nullopt;
  }
  if (starts_with(link, "https://") || starts_with(link, "http://")) return link;
  return std::nullopt;
}

// For a web address ending in "?hl=en&id=abc#top" the fragment is cut first, leaving
// "hl=en&id=abc"; "hl=en" does not match, and the next pair gives "abc". A key such as "pid=" is
// not taken for "id=", because the pair must start with it.
std::optional<std::string> package_of(std::string_view link) {
  constexpr std::string_view kMarket = "market://details?id=";
  if (starts_with(link, kMarket)) return std::string(link.substr(kMarket.size()));
  const size_t q = link.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = link.substr(q + 1);
  query = query.substr(0, std::min(query.find('#'), query.size()));
  while (!query.empty()) {
    const size_t amp = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, amp);
    if (starts_with(pair, "id=")) return std::string(pair.substr(3));
    // On the last pair amp equals the query's size, so the min keeps the cut in range and empties
    // the query, which ends the loop.
    query.remove_prefix(std::min(amp + 1, query.size()));
  }
  return std::nullopt;
}

std::string own_store_address(const std::string& web_host, const std::string& app_id) {
  return web_host + "/store/apps/details?id=" + app_id;
}

// The package comparison also catches the app's own page when extra parameters make the address
// differ from own_address.
bool promotes_self(const std::string& link, const std::string& own_address, const std::string& app_id) {
  if (link == own_address) return true;
  const auto pkg = package_of(link);
  return pkg && *pkg == app_id;
}

std::string for_log(std::string_view text) {
  std::string out(text.substr(0, 200));
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
  // replaced as control characters.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace promo
