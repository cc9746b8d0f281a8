#include "monetisation/Promotion.h"

#include <algorithm>

PromoSettings& promo_settings() {
  static PromoSettings settings;
  return settings;
}

namespace promo {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::string trim(std::string_view t) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return std::string(t);
}

std::string address(std::string_view server, const char* path) {
  while (!server.empty() && server.back() == '/') server.remove_suffix(1);
  return std::string(server) + path;
}

bool valid_package(std::string_view name) {
  int parts = 0;
  size_t i = 0;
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

std::optional<std::string> accept_link(std::string_view text) {
  const std::string link = trim(text);
  constexpr std::string_view kMarket = "market://details?id=";
  if (starts_with(link, kMarket)) {
    if (valid_package(std::string_view(link).substr(kMarket.size()))) return link;
    return std::nullopt;
  }
  std::string_view rest;
  if (starts_with(link, "https://"))
    rest = std::string_view(link).substr(8);
  else if (starts_with(link, "http://"))
    rest = std::string_view(link).substr(7);
  else
    return std::nullopt;
  for (char c : link)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return std::nullopt;
  // A host: a bracketed IPv6 address, or letters, digits, dots and dashes; then a port or a path.
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    for (char c : rest.substr(1, close - 1))
      if (!is_digit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F') && c != ':' && c != '.')
        return std::nullopt;
    return link;
  }
  const std::string_view host = rest.substr(0, std::min(rest.find_first_of(":/?#"), rest.size()));
  if (host.empty()) return std::nullopt;
  for (char c : host)
    if (!is_alpha(c) && !is_digit(c) && c != '.' && c != '-') return std::nullopt;
  return link;
}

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
    query.remove_prefix(std::min(amp + 1, query.size()));
  }
  return std::nullopt;
}

std::string own_store_address(const std::string& web_host, const std::string& app_id) {
  return web_host + "/store/apps/details?id=" + app_id;
}

bool promotes_self(const std::string& link, const std::string& own_address, const std::string& app_id) {
  if (link == own_address) return true;
  const auto pkg = package_of(link);
  return pkg && *pkg == app_id;
}

std::string for_log(std::string_view text) {
  std::string out(text.substr(0, 200));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace promo
