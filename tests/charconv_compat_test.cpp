// The browser build's number text (platform/core/charconv_compat.h) against <charconv>: log lines and
// play-script numbers must read the same on both.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "platform/core/charconv_compat.h"

namespace {

// With no format or precision, to_chars writes the shortest text that reads back as the same
// float. It adds no terminating zero, so the string is cut at r.ptr.
std::string std_shortest(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Covers signed zero, the largest float, the smallest normal and subnormal ones, and sizes around
// the switch between plain and exponent notation. 16777217 has no float of its own and rounds to
// 16777216.
TEST(CharconvCompat, ShortestMatchesToCharsOnChosenValues) {
  const float table[] = {0.0f,        -0.0f,         1,
                         2,           1.5f,          0.015f,
                         0.1f,        -0.62f,        100,
                         1e5f,        123456,        1234567,
                         1e7f,        3.4028235e38f, 1.17549435e-38f,
                         1e-45f,      1e-5f,         0.0001f,
                         1e-4f,       123.456f,      -7.25e-3f,
                         16777216.0f, 16777217.0f,   0.3f,
                         2.5e-6f,     1e10f};
  for (float v : table) EXPECT_EQ(eng::num::fallback::shortest(v), std_shortest(v)) << v;
}

// Random bit patterns reach all magnitudes, including subnormals and infinities. The fixed seed
// makes a failure repeatable, and ASSERT stops at the first mismatch instead of printing
// thousands.
TEST(CharconvCompat, ShortestMatchesToCharsOnRandomFloats) {
  std::mt19937 rng(7);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    const uint32_t bits = rng();
    float v;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&v, &bits, sizeof v);
    if (std::isnan(v)) continue;
    ASSERT_EQ(eng::num::fallback::shortest(v), std_shortest(v)) << "bits " << bits;
    ++checked;
  }
  // Game-sized values: positions and times with a few decimals.
  std::uniform_real_distribution<float> small(-20, 20);
  for (int i = 0; i < 100000; ++i) {
    const float v = small(rng);
    ASSERT_EQ(eng::num::fallback::shortest(v), std_shortest(v)) << v;
  }
  // Guards against a loop that skips nearly everything. About 0.4% of bit patterns are NaN, so
  // roughly 199,200 of the 200,000 should be checked.
  EXPECT_GT(checked, 190000);
}

// Takes the result of from_chars as the expected one, for both the error code and the value.
template <class T>
void expect_parse_like_from_chars(const char* text) {
  const std::string_view s(text);
  T want{}, got{};
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), want, std::chars_format::general);
  // from_chars succeeds on a valid prefix, whereas parse must use the whole text. For "1.5x" it
  // reads 1.5 and stops at the x, which is turned into invalid_argument here; an out-of-range
  // error is kept as it is.
  if (ec == std::errc() && ptr != s.data() + s.size()) ec = std::errc::invalid_argument;
  const std::errc got_ec = eng::num::fallback::parse(s, got);
  EXPECT_EQ(static_cast<int>(got_ec), static_cast<int>(ec)) << '"' << text << '"';
  // Values are compared only when both sides succeeded. NaN is unequal to itself, so for "nan" the
  // matching error codes have to do.
  if (ec == std::errc() && got_ec == std::errc() && !std::isnan(want)) {
    EXPECT_EQ(got, want) << '"' << text << '"';
  }
}

// from_chars accepts neither a leading plus nor a space, and reads "0x1p3" as 0 with text left
// over, so these must fail. "1e39" is too large for float but fits in double, which is why each
// text goes through both types.
TEST(CharconvCompat, ParseMatchesFromChars) {
  const char* table[] = {"0",
                         "-0",
                         "1",
                         "1.5",
                         "-2.25",
                         ".5",
                         "5.",
                         "1e3",
                         "1E-3",
                         "2.5e+2",
                         "0.015",
                         "-0.62",
                         "3.4028235e38",
                         "1e39",
                         "-1e39",
                         "1e-50",
                         "1e-40",
                         "",
                         "-",
                         "+1",
                         " 1",
                         "1 ",
                         "1.5x",
                         "0x1p3",
                         "e5",
                         "1e",
                         "1e+",
                         "..5",
                         "1.2.3",
                         "inf",
                         "-infinity",
                         "nan",
                         "NaN",
                         "1,5",
                         "00012",
                         "1e0010",
                         "123456789012345678901234567890"};
  for (const char* t : table) {
    expect_parse_like_from_chars<float>(t);
    expect_parse_like_from_chars<double>(t);
  }
  // Double's own limits: 1e309 lies above its largest value, about 1.8e308, and 1e-400 below its
  // smallest subnormal, about 4.9e-324.
  expect_parse_like_from_chars<double>("1e309");
  expect_parse_like_from_chars<double>("1e-400");
}

}  // namespace
