// The rest of a level step's tween requests, beside the plain one-second move of slide.h: a move
// of its own length, a turn, a scale and a shake. Each has the levels' ease (easeInBounce), no
// loop and no delay; when a step is named, it is called on the level script's own object as the
// request completes. The object is found by name when the step runs (a missing one is logged
// once and skipped, see scene_ops.h).
//
//   mech::glide(*this, "arrow", {-3.72f, 0.04f}, 0.3f);           // a quick hop of the arrow
//   mech::turn(*this, "arrow", 90, 0.5f);                         // about z only
//   mech::turn(*this, "nut1", {0, 0, 180}, 3);                    // about all three axes
//   mech::grow(*this, "suit1", {0.7f, 0.7f}, "suit1effect");      // then suit1effect()
//   mech::shake(*this, "screwdriver", {15, 15}, 1, "nut1effect");
#pragma once
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace mech {

// Moves to world (to.x, to.y) in `time` seconds; z kept.
void glide(eng::Behaviour& level, std::string_view name, eng::Vec2 to, float time, const char* then = nullptr);
// Turns to the world angle z about z in `time` seconds; the angles about x and y keep theirs.
void turn(eng::Behaviour& level, std::string_view name, float z, float time = 1, const char* then = nullptr);
// Turns to the world angles (x, y, z) in `time` seconds.
void turn(eng::Behaviour& level, std::string_view name, eng::Vec3 angles, float time = 1, const char* then = nullptr);
// Scales to (to.x, to.y) in one second; z kept.
void grow(eng::Behaviour& level, std::string_view name, eng::Vec2 to, const char* then = nullptr);
// Shakes by amount.x degrees about x and amount.y about y for `time` seconds, fading out; the
// object ends at the angle it started from.
void shake(eng::Behaviour& level, std::string_view name, eng::Vec2 amount, float time, const char* then = nullptr);

}  // namespace mech
