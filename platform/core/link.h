// The one rule for addresses the game opens, shared by everything that offers a link (the
// promotion popup) and everything that opens one (App::open_url, the desktop opener), so a link
// that is offered always opens.
//
// A link opens when it is at most 2048 characters of printable ASCII without blanks, quotes,
// backslashes, angle brackets or backticks (it goes to the system as one argument), and is
// - http:// or https:// (any case) followed by a host: a bracketed IPv6 address, or letters,
//   digits, dots and dashes; then optionally a port, path, query or fragment; or
// - market://details?id=PACKAGE, optionally followed by &-parameters, where PACKAGE is a store
//   package name.
#pragma once
#include <cstddef>
#include <string_view>

namespace eng {

inline constexpr size_t kMaxLinkLength = 2048;

bool link_opens(std::string_view url);

// Letters, digits and underscores in two or more dot-separated parts, each starting with a
// letter (the store's rule).
bool valid_package(std::string_view name);

// "market://details?id=" when `url` starts with it, any case of the scheme; its length, else 0.
size_t market_prefix(std::string_view url);

}  // namespace eng
