#include "platform/core/charconv_compat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef __EMSCRIPTEN__
#include <charconv>
#endif

namespace eng::num {

namespace fallback {

namespace {

// s is a decimal number in from_chars' general form: digits, one optional '.', an optional
// exponent; an optional leading '-'; or inf/infinity/nan(...).
bool general_form(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  std::string_view rest = s.substr(i);
  auto ieq = [](std::string_view a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t k = 0; k < a.size(); ++k)
      if (std::tolower(static_cast<unsigned char>(a[k])) != b[k]) return false;
    return true;
  };
  if (ieq(rest, "inf") || ieq(rest, "infinity") || ieq(rest, "nan")) return true;
  if (rest.size() > 4 && ieq(rest.substr(0, 4), "nan(") && rest.back() == ')') {
    for (char c : rest.substr(4, rest.size() - 5))
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
  }
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

template <class T>
std::errc parse_as(std::string_view s, T& out) {
  if (!general_form(s)) return std::errc::invalid_argument;
  const std::string text(s);  // strtod needs a terminated string
  errno = 0;
  char* end = nullptr;
  const T v = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.c_str(), &end))
                                         : static_cast<T>(std::strtod(text.c_str(), &end));
  if (end != text.c_str() + text.size()) return std::errc::invalid_argument;
  // strtod reports both overflow and underflow with ERANGE; from_chars only a value too large
  // or too small to be held (denormals it returns as they are).
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return std::errc::result_out_of_range;
  out = v;
  return std::errc();
}

}  // namespace

std::string shortest(float v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  // The fewest significant digits that read back as v.
  char sci[48];
  int precision = 1;
  for (; precision <= 9; ++precision) {
    std::snprintf(sci, sizeof sci, "%.*e", precision - 1, static_cast<double>(v));
    if (std::strtof(sci, nullptr) == v) break;
  }
  // sci is "-d.ddde[+-]XX": its digits and exponent give the fixed form too.
  const char* p = sci;
  std::string sign;
  if (*p == '-') sign = "-", ++p;
  std::string digits;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exp = std::atoi(p + 1);
  // Scientific as to_chars writes it: "d.ddde+XX" with at least two exponent digits.
  std::string s = sign + digits.substr(0, 1);
  if (digits.size() > 1) {
    s += '.';
    s.append(digits, 1);
  }
  char e[16];
  std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
  s += e;
  // Fixed: the same digits with the point moved.
  const int n = static_cast<int>(digits.size());
  std::string f = sign;
  if (exp < 0) {
    f += "0.";
    f.append(static_cast<size_t>(-exp - 1), '0');
    f += digits;
  } else if (exp + 1 >= n) {
    // A whole number is written with its exact digits (as %.0f would), not padded with zeros.
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(v)));
    f += whole;
  } else {
    f += digits.substr(0, static_cast<size_t>(exp + 1)) + "." + digits.substr(static_cast<size_t>(exp + 1));
  }
  return f.size() <= s.size() ? f : s;  // a tie goes to the fixed form
}

std::errc parse(std::string_view s, float& out) { return parse_as(s, out); }
std::errc parse(std::string_view s, double& out) { return parse_as(s, out); }

}  // namespace fallback

#ifdef __EMSCRIPTEN__
std::string shortest(float v) { return fallback::shortest(v); }
std::errc parse(std::string_view s, float& out) { return fallback::parse(s, out); }
std::errc parse(std::string_view s, double& out) { return fallback::parse(s, out); }
#else
std::string shortest(float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}
template <class T>
static std::errc parse_std(std::string_view s, T& out) {
  T v{};
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (ec == std::errc() && ptr != s.data() + s.size()) return std::errc::invalid_argument;
  if (ec == std::errc()) out = v;
  return ec;
}
std::errc parse(std::string_view s, float& out) { return parse_std(s, out); }
std::errc parse(std::string_view s, double& out) { return parse_std(s, out); }
#endif

}  // namespace eng::num
