// The 33 easing curves by name, each mapping t in [0, 1] from start to end.
#pragma once
#include <optional>
#include <string_view>

namespace eng {

enum class Ease {
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  Linear,
  Spring,
  InBounce,
  OutBounce,
  InOutBounce,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  Punch
};
constexpr int kEaseCount = 33;

// "easeInQuad" ... "punch", "linear", "spring", case-insensitively; nullopt for anything else.
std::optional<Ease> ease_from_name(std::string_view name);
const char* ease_name(Ease e);
// The value between start and end at t (0..1). Punch returns to start at t = 1.
float ease(Ease e, float start, float end, float t);

}  // namespace eng
