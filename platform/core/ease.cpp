#include "platform/core/ease.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;

// Penner's bounce, normalised: t and the result in [0, 1].
float out_bounce(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

float in_bounce(float t) { return 1 - out_bounce(1 - t); }

// The normalised curve f(t): value = start + (end - start) * f(t). The ends t = 0 and t = 1
// are handled by ease() so every curve but punch lands exactly on start and end.
float curve(Ease e, float t) {
  switch (e) {
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return -t * (t - 2);
    case Ease::InOutQuad:
      t *= 2;
      if (t < 1) return 0.5f * t * t;
      t -= 1;
      return -0.5f * (t * (t - 2) - 1);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      t -= 1;
      return t * t * t + 1;
    case Ease::InOutCubic:
      t *= 2;
      if (t < 1) return 0.5f * t * t * t;
      t -= 2;
      return 0.5f * (t * t * t + 2);
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      t -= 1;
      return -(t * t * t * t - 1);
    case Ease::InOutQuart:
      t *= 2;
      if (t < 1) return 0.5f * t * t * t * t;
      t -= 2;
      return -0.5f * (t * t * t * t - 2);
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      t -= 1;
      return t * t * t * t * t + 1;
    case Ease::InOutQuint:
      t *= 2;
      if (t < 1) return 0.5f * t * t * t * t * t;
      t -= 2;
      return 0.5f * (t * t * t * t * t + 2);
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InExpo:
      return std::exp2(10 * (t - 1));
    case Ease::OutExpo:
      return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      t *= 2;
      if (t < 1) return 0.5f * std::exp2(10 * (t - 1));
      t -= 1;
      return 0.5f * (2 - std::exp2(-10 * t));
    case Ease::InCirc:
      return -(std::sqrt(1 - t * t) - 1);
    case Ease::OutCirc:
      t -= 1;
      return std::sqrt(1 - t * t);
    case Ease::InOutCirc:
      t *= 2;
      if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
      t -= 2;
      return 0.5f * (std::sqrt(1 - t * t) + 1);
    case Ease::Linear:
      return t;
    // Spring: f(t) = 1 - (1 - t)^2 * cos(2.5 pi t). Overshoots to 1.36 at t = 0.4, dips to
    // 0.96 at t = 0.8 and rests on 1 at t = 1 with no jump.
    case Ease::Spring:
      return 1 - (1 - t) * (1 - t) * std::cos(2.5f * kPi * t);
    case Ease::InBounce:
      return in_bounce(t);
    case Ease::OutBounce:
      return out_bounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return 0.5f * in_bounce(2 * t);
      return 0.5f * out_bounce(2 * t - 1) + 0.5f;
    case Ease::InBack:
      return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack:
      t -= 1;
      return t * t * ((kBack + 1) * t + kBack) + 1;
    case Ease::InOutBack: {
      const float s = kBack * 1.525f;
      t *= 2;
      if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
      t -= 2;
      return 0.5f * (t * t * ((s + 1) * t + s) + 2);
    }
    // Elastic: Penner's with amplitude = the change and period 0.3 (0.45 for in-out).
    case Ease::InElastic: {
      const float p = 0.3f, s = p / 4;
      t -= 1;
      return -(std::exp2(10 * t) * std::sin((t - s) * 2 * kPi / p));
    }
    case Ease::OutElastic: {
      const float p = 0.3f, s = p / 4;
      return std::exp2(-10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
    }
    case Ease::InOutElastic: {
      const float p = 0.3f * 1.5f, s = p / 4;
      t = t * 2 - 1;
      if (t < 0) return -0.5f * std::exp2(10 * t) * std::sin((t - s) * 2 * kPi / p);
      return 0.5f * std::exp2(-10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
    }
    // Punch: f(t) = (1 - t) * sin(4 pi t). Swings first towards end (0.88 of the change at
    // t = 0.12), wobbles back with a fading amplitude and is at start at t = 0 and t = 1.
    case Ease::Punch:
      return (1 - t) * std::sin(4 * kPi * t);
  }
  return t;
}

constexpr const char* kNames[kEaseCount] = {
    "easeInQuad",     "easeOutQuad",      "easeInOutQuad",  "easeInCubic", "easeOutCubic",  "easeInOutCubic",
    "easeInQuart",    "easeOutQuart",     "easeInOutQuart", "easeInQuint", "easeOutQuint",  "easeInOutQuint",
    "easeInSine",     "easeOutSine",      "easeInOutSine",  "easeInExpo",  "easeOutExpo",   "easeInOutExpo",
    "easeInCirc",     "easeOutCirc",      "easeInOutCirc",  "linear",      "spring",        "easeInBounce",
    "easeOutBounce",  "easeInOutBounce",  "easeInBack",     "easeOutBack", "easeInOutBack", "easeInElastic",
    "easeOutElastic", "easeInOutElastic", "punch"};

bool iequal(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<Ease> ease_from_name(std::string_view name) {
  for (int i = 0; i < kEaseCount; ++i)
    if (iequal(name, kNames[i])) return static_cast<Ease>(i);
  return std::nullopt;
}

const char* ease_name(Ease e) {
  const int i = static_cast<int>(e);
  return i >= 0 && i < kEaseCount ? kNames[i] : "linear";
}

float ease(Ease e, float start, float end, float t) {
  if (e != Ease::Punch) {
    // Exact ends: start + (end - start) * 1 is not always end in floats.
    if (!(t > 0)) return start;
    if (t >= 1) return end;
  } else {
    t = std::clamp(t, 0.0f, 1.0f);
  }
  return start + (end - start) * curve(e, t);
}

}  // namespace eng
