// Floating-point text to and from numbers, as <charconv> does it. The WebAssembly build's C++
// library (emscripten 3.1.6) has no floating-point std::to_chars / std::from_chars; there these
// functions use a fallback on snprintf/strtod that gives the same results, so log lines and
// play-script numbers read the same in the browser. Elsewhere they are <charconv> itself.
#pragma once
#include <string>
#include <string_view>
#include <system_error>

namespace eng::num {

// The shortest text that reads back as the same float: std::to_chars(first, last, v).
std::string shortest(float v);

// Parses the whole of `s` the way std::from_chars(..., chars_format::general) does: no leading
// blanks or '+', no hex. std::errc() when `out` is set; invalid_argument when `s` is not a
// number in full; result_out_of_range when it is too large for the type.
std::errc parse(std::string_view s, float& out);
std::errc parse(std::string_view s, double& out);

namespace fallback {  // the browser's implementation, compiled everywhere so it is tested
std::string shortest(float v);
std::errc parse(std::string_view s, float& out);
std::errc parse(std::string_view s, double& out);
}  // namespace fallback

}  // namespace eng::num
