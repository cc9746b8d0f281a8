/*
 * Checks eng::ease and the lookup of curve names against a table of reference formulas. Each row
 * of kCurves ties an Ease value to its name and to a function of progress from 0 to 1; the tests
 * scale that function's result to a start and an end value before comparing. Hand-worked values,
 * exact end points and rejected names are tested as well. The rows must stand in enum order, which
 * the first test enforces.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>

#include "platform/core/ease.h"

using eng::Ease;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The curves written in their textbook forms (Out = mirrored In, InOut = two halved copies),
// in double, as a second opinion on the engine's float versions.
double poly_in(double t, int n) { return std::pow(t, n); }
double poly_out(double t, int n) { return 1 - std::pow(1 - t, n); }
// For n = 2, t = 0.25 gives 0.5 * 0.5 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875. Both
// halves meet at 0.5.
double poly_in_out(double t, int n) { return t < 0.5 ? std::pow(2 * t, n) / 2 : 1 - std::pow(2 - 2 * t, n) / 2; }
// Four parabolas of equal steepness, each touching 1 where it meets the next; the added constants
// are the low points of the later arcs. At t = 0.5 the second applies: 7.5625 * (0.5 - 0.54545)² +
// 0.75 = 0.765625.
double bounce_out(double t) {
  const double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return n * (t - 1.5 / d) * (t - 1.5 / d) + 0.75;
  if (t < 2.5 / d) return n * (t - 2.25 / d) * (t - 2.25 / d) + 0.9375;
  return n * (t - 2.625 / d) * (t - 2.625 / d) + 0.984375;
}
// Negative until t passes s / (s + 1), about 0.63 for s = 1.70158, which is the pull back before
// the move. At t = 0.5 it is 0.25 * (1.35079 - 1.70158) = -0.0877.
double back_in(double t, double s) { return t * t * ((s + 1) * t - s); }
// Penner's elastic with a = change and s = p / 4 reduces to a cosine.
double elastic_in(double t, double p) { return std::pow(2, 10 * (t - 1)) * std::cos(2 * kPi * (t - 1) / p); }

// f returns the share of the way covered, where 0 is the start and 1 the end; the back, elastic
// and spring curves leave that range on the way. The name must have the exact case that ease_name
// returns.
struct Curve {
  Ease ease;
  const char* name;
  std::function<double(double)> f;
};

// A new curve needs its row at the index equal to its enum value.
const Curve kCurves[] = {
    {Ease::InQuad, "easeInQuad", [](double t) { return poly_in(t, 2); }},
    {Ease::OutQuad, "easeOutQuad", [](double t) { return poly_out(t, 2); }},
    {Ease::InOutQuad, "easeInOutQuad", [](double t) { return poly_in_out(t, 2); }},
    {Ease::InCubic, "easeInCubic", [](double t) { return poly_in(t, 3); }},
    {Ease::OutCubic, "easeOutCubic", [](double t) { return poly_out(t, 3); }},
    {Ease::InOutCubic, "easeInOutCubic", [](double t) { return poly_in_out(t, 3); }},
    {Ease::InQuart, "easeInQuart", [](double t) { return poly_in(t, 4); }},
    {Ease::OutQuart, "easeOutQuart", [](double t) { return poly_out(t, 4); }},
    {Ease::InOutQuart, "easeInOutQuart", [](double t) { return poly_in_out(t, 4); }},
    {Ease::InQuint, "easeInQuint", [](double t) { return poly_in(t, 5); }},
    {Ease::OutQuint, "easeOutQuint", [](double t) { return poly_out(t, 5); }},
    {Ease::InOutQuint, "easeInOutQuint", [](double t) { return poly_in_out(t, 5); }},
    {Ease::InSine, "easeInSine", [](double t) { return 1 - std::cos(t * kPi / 2); }},
    {Ease::OutSine, "easeOutSine", [](double t) { return std::sin(t * kPi / 2); }},
    {Ease::InOutSine, "easeInOutSine", [](double t) { return (1 - std::cos(kPi * t)) / 2; }},
    {Ease::InExpo, "easeInExpo", [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }},
    {Ease::OutExpo, "easeOutExpo", [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
    {Ease::InOutExpo, "easeInOutExpo",
     [](double t) {
       // The formula does not reach the ends by itself: at t = 0 it would give 2^-10 / 2, about
       // 0.0005, so both ends are returned directly.
       if (t == 0 || t == 1) return t;
       return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : 1 - std::pow(2, 10 - 20 * t) / 2;
     }},
    {Ease::InCirc, "easeInCirc", [](double t) { return 1 - std::sqrt(1 - t * t); }},
    {Ease::OutCirc, "easeOutCirc", [](double t) { return std::sqrt(1 - (1 - t) * (1 - t)); }},
    {Ease::InOutCirc, "easeInOutCirc",
     [](double t) {
       // Each half rescales its time to 0..1, which keeps the value under the root from going
       // negative.
       return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (1 + std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t))) / 2;
     }},
    {Ease::Linear, "linear", [](double t) { return t; }},
    {Ease::Spring, "spring", [](double t) { return 1 - (1 - t) * (1 - t) * std::cos(2.5 * kPi * t); }},
    {Ease::InBounce, "easeInBounce", [](double t) { return 1 - bounce_out(1 - t); }},
    {Ease::OutBounce, "easeOutBounce", [](double t) { return bounce_out(t); }},
    {Ease::InOutBounce, "easeInOutBounce",
     [](double t) { return t < 0.5 ? (1 - bounce_out(1 - 2 * t)) / 2 : (1 + bounce_out(2 * t - 1)) / 2; }},
    {Ease::InBack, "easeInBack", [](double t) { return back_in(t, 1.70158); }},
    {Ease::OutBack, "easeOutBack", [](double t) { return 1 - back_in(1 - t, 1.70158); }},
    {Ease::InOutBack, "easeInOutBack",
     [](double t) {
       // Each half is drawn at half height, so the larger s, about 2.59, makes up for part of the
       // overshoot lost to the halving.
       const double s = 1.70158 * 1.525;
       return t < 0.5 ? back_in(2 * t, s) / 2 : 1 - back_in(2 - 2 * t, s) / 2;
     }},
    {Ease::InElastic, "easeInElastic", [](double t) { return t == 0 ? 0 : elastic_in(t, 0.3); }},
    {Ease::OutElastic, "easeOutElastic", [](double t) { return t == 1 ? 1 : 1 - elastic_in(1 - t, 0.3); }},
    {Ease::InOutElastic, "easeInOutElastic",
     [](double t) {
       // As with the exponential curve, a small remainder would be left at both ends. The period
       // 0.45 applies to the doubled time of each half.
       if (t == 0 || t == 1) return t;
       return t < 0.5 ? elastic_in(2 * t, 0.45) / 2 : 1 - elastic_in(2 - 2 * t, 0.45) / 2;
     }},
    {Ease::Punch, "punch", [](double t) { return (1 - t) * std::sin(4 * kPi * t); }},
};

std::string upper(std::string s) {
  // toupper is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(Ease, TableCoversEveryCurve) {
  // ASSERT rather than EXPECT, since the loop below indexes up to kEaseCount and would read past
  // the end of a shorter table.
  ASSERT_EQ(std::size(kCurves), static_cast<size_t>(eng::kEaseCount));
  for (int i = 0; i < eng::kEaseCount; ++i) EXPECT_EQ(static_cast<int>(kCurves[i].ease), i) << kCurves[i].name;
}

TEST(Ease, ValuesMatchTheFormulas) {
  struct Span {
    float start, end;
  };
  for (const Curve& c : kCurves) {
    // The second span runs downwards: InQuad at t = 0.5 should give 2 - 5 * 0.25 = 0.75. The
    // tolerance grows with the span, 2e-5 for length 1 and 1e-4 for length 5.
    for (Span s : {Span{0, 1}, Span{2, -3}}) {
      for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const double want = s.start + (s.end - s.start) * c.f(t);
        EXPECT_NEAR(eng::ease(c.ease, s.start, s.end, t), want, 2e-5 * std::abs(s.end - s.start))
            << c.name << " from " << s.start << " to " << s.end << " at t=" << t;
      }
    }
  }
}

// A few values worked out by hand, in case the table above and the engine share a mistake.
TEST(Ease, KnownValues) {
  struct Case {
    Ease e;
    float t;
    float want;
  };
  // At these times the trigonometric terms are simple. For Spring the cosine is -1 at 0.4, giving
  // 1 + 0.36, and 1 at 0.8, giving 1 - 0.04. For OutElastic at 0.075 it is 0, leaving 1.
  const Case cases[] = {
      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::OutExpo, 0.5f, 0.96875f}, {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBack, 0.5f, -0.0876975f}, {Ease::Spring, 0.4f, 1.36f},     {Ease::Spring, 0.8f, 0.96f},
      {Ease::InOutSine, 0.5f, 0.5f},     {Ease::Punch, 0.5f, 0.0f},       {Ease::OutElastic, 0.075f, 1.0f},
      {Ease::InCubic, 0.5f, 0.125f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(eng::ease(c.e, 0, 1, c.t), c.want, 1e-5f) << eng::ease_name(c.e) << " t=" << c.t;
}

// Exact equality, because start + (end - start) can miss the end in floats: from -1000 to 0.001 it
// lands near 0.000977. Punch swings around its start and comes back to it, so its end value is the
// start.
TEST(Ease, EndsAreExact) {
  struct Span {
    float start, end;
  };
  const Span spans[] = {{0, 1}, {2, -3}, {0.1f, 0.3f}, {-1000, 0.001f}, {7, 7}};
  for (const Curve& c : kCurves) {
    for (Span s : spans) {
      EXPECT_EQ(eng::ease(c.ease, s.start, s.end, 0), s.start) << c.name;
      EXPECT_EQ(eng::ease(c.ease, s.start, s.end, 1), c.ease == Ease::Punch ? s.start : s.end) << c.name;
    }
  }
}

TEST(Ease, NamesRoundTripCaseInsensitively) {
  for (const Curve& c : kCurves) {
    EXPECT_STREQ(eng::ease_name(c.ease), c.name);
    for (const std::string& n : {std::string(c.name), upper(c.name)}) {
      const auto e = eng::ease_from_name(n);
      // Must stop the test here on an unknown name, as the next line dereferences the optional.
      ASSERT_TRUE(e.has_value()) << n;
      EXPECT_EQ(*e, c.ease) << n;
    }
  }
  EXPECT_EQ(eng::ease_from_name("EaseOutBounce"), Ease::OutBounce);
}

// The whole name has to match, apart from case: a prefix, an extra letter, a missing "ease" or
// inserted spaces are all rejected, and Linear has no InOut form.
TEST(Ease, UnknownNames) {
  for (const char* n : {"", "easeIn", "easeOutQuadx", "bounce", "ease in quad", "Quad", "easeInOutLinear"})
    EXPECT_FALSE(eng::ease_from_name(n).has_value()) << n;
}

}  // namespace
