// What the autoplay sees: the screen in one frame, as a child sees it.
//
// ScreenView, taken after every frame: every drawn sprite, tiled sprite and text
// with its world rectangle, picture, tint and opacity, drawing order and scale; which of them
// lie wholly under a backdrop drawn above them; the hint arrow (recognised by its picture) and
// the point of its drawn tip. Over the last second of frames the player sees what pulses (a
// scale or a colour that swings back and forth), what moves and what fades (autoplay_decide.cpp).
// It never reads a behaviour, a collider or any other state of the game; object names appear
// only in its reports.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/physics.h"

namespace eng {

class Engine;

// One thing drawn on the screen.
struct SeenThing {
  ObjectId id;          // which drawn thing it is, from frame to frame
  std::string name;     // the object's name: for reports only
  std::string picture;  // the image; empty for a plain box or a text
  bool text = false;
  Rect rect{0, 0, 0, 0};  // the world rectangle it covers (a turned one: its bounding box)
  Vec2 scale{1, 1};       // the object's world scale (a pulse shows here)
  Color color{};          // tint and opacity
  int order = 0;
  bool backdrop = false;  // covers most of the view: a room, a close-up's background
  bool hidden = false;    // wholly under a backdrop drawn above it
  Vec2 centre() const { return rect.center(); }
  float width() const { return rect.x1 - rect.x0; }
  float height() const { return rect.y1 - rect.y0; }
  bool seen() const { return !hidden && color.a > 0.1f; }
};

struct SeenArrow {
  ObjectId id;
  Vec2 tip;  // the drawn tip, in world units
  Vec2 dir;  // the way it points (unit length)
};

// The screen in one frame, bottom first.
struct ScreenView {
  std::vector<SeenThing> things;
  Rect view{0, 0, 0, 0};  // the world rectangle the camera shows
  std::optional<SeenArrow> arrow;
  std::string scene;
  double time = 0;  // unscaled seconds since the autoplay started

  const SeenThing* find(ObjectId id) const;
  // The topmost backdrop seen (the room, or a close-up over it); null when there is none.
  ObjectId top_backdrop() const;
  // The topmost thing seen under p that is not a backdrop, skipping those in `skip`.
  const SeenThing* top_at(Vec2 p, const std::set<uint32_t>& skip = {}) const;
};

// What a child recognises: the hint arrow's picture and where its tip lies in that picture.
struct ArrowLook {
  std::string picture = "shared/arrow.svg";
  Vec2 tip{0.5f, 106.0f / 120.0f};  // fractions of the picture's width and height from its top left
};

ScreenView look_at_screen(Engine& engine, const ArrowLook& arrow);

// A place or a thing, told as a parent would: `the "bottle green" picture at the top left
// (object "g_bottle2" at (-4.13, 1.92))`.
std::string describe(const SeenThing& t, const Rect& view);
std::string describe_point(Vec2 p, const Rect& view);
// Pictures of one family look alike: "scene1/floordust2.svg" and "floordust.svg" give "floordust".
std::string look_of(const std::string& picture);

}  // namespace eng
