// The screen in one frame, read from what is drawn (see autoplay_screen.h).
#include "platform/qa/autoplay_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "platform/core/engine.h"
#include "platform/qa/autoplay_measures.h"

namespace eng {

using namespace autoplay_detail;

namespace {

// The world rectangle of a w x h picture placed at `o` with `pivot` (0..1, y up from the bottom).
Rect placed_rect(const Object& o, Vec2 size, Vec2 pivot, bool flip_x) {
  const Vec3 s = o.world_scale(), p = o.position();
  const Mat3 r = o.world_rotation();
  // A flipped picture is mirrored within its own width, so a pivot at 0.2 from the left counts as
  // 0.8.
  const float px = flip_x ? 1 - pivot.x : pivot.x;
  Rect out{p.x, p.y, p.x, p.y};
  // The box starts from the first corner, not from the object's position: a pivot outside the
  // picture would otherwise stretch the box out to it.
  bool first = true;
  for (const float fx : {0.0f, 1.0f})
    for (const float fy : {0.0f, 1.0f}) {
      // Corners are measured from the pivot, scaled, then turned. The result is the upright box
      // round the turned picture: a 2 x 2 picture at 45 degrees gives about 2.83 x 2.83.
      const Vec3 local{(fx - px) * size.x * s.x, (fy - pivot.y) * size.y * s.y, 0};
      const Vec3 w = p + r * local;
      out = first ? Rect{w.x, w.y, w.x, w.y}
                  : Rect{std::min(out.x0, w.x), std::min(out.y0, w.y), std::max(out.x1, w.x), std::max(out.y1, w.y)};
      first = false;
    }
  return out;
}

// "bedroom/bottle_green.svg" -> "bottle green"
std::string picture_words(const std::string& image) {
  std::string s = image.substr(image.rfind('/') == std::string::npos ? 0 : image.rfind('/') + 1);
  if (const size_t dot = s.rfind('.'); dot != std::string::npos) s.resize(dot);
  std::replace(s.begin(), s.end(), '_', ' ');
  std::replace(s.begin(), s.end(), '-', ' ');
  return s;
}

}  // namespace

// Numbered pictures of one kind share a look: "room/dirt_02.svg" and "room/dirt_3.svg" both give
// "dirt". A name made of digits alone gives an empty string.
std::string look_of(const std::string& picture) {
  std::string s = picture.substr(picture.rfind('/') == std::string::npos ? 0 : picture.rfind('/') + 1);
  if (const size_t dot = s.rfind('.'); dot != std::string::npos) s.resize(dot);
  while (!s.empty() && (std::isdigit(static_cast<unsigned char>(s.back())) || s.back() == '_' || s.back() == '-'))
    s.pop_back();
  return s;
}

// --- the screen ---

const SeenThing* ScreenView::find(ObjectId id) const {
  // The pointer leads into `things`, so it is good only while this view lives and its list stays
  // unchanged.
  for (const SeenThing& t : things)
    if (t.id == id) return &t;
  return nullptr;
}

// Tests the upright box, so a see-through corner of a picture counts as a hit too. `skip` holds
// the index part of the ids.
const SeenThing* ScreenView::top_at(Vec2 p, const std::set<uint32_t>& skip) const {
  for (auto it = things.rbegin(); it != things.rend(); ++it) {
    if (!it->seen() || it->backdrop || skip.count(it->id.index) || !it->rect.contains(p)) continue;
    if (arrow && it->id == arrow->id) continue;
    return &*it;
  }
  return nullptr;
}

ObjectId ScreenView::top_backdrop() const {
  for (auto it = things.rbegin(); it != things.rend(); ++it)
    if (it->backdrop && it->seen()) return it->id;
  return {};
}

// Works in passes that need this order: collect what is drawn, sort it from bottom to top, mark
// the backdrops, hide what lies under them, and last check the arrow against the result.
ScreenView look_at_screen(Engine& engine, const ArrowLook& arrow_look) {
  ScreenView v;
  v.scene = engine.scene_name();
  const Camera& cam = engine.camera();
  const float hh = cam.half_height, hw = cam.half_height * cam.aspect;
  // A half height of 3.2 and an aspect of 1.5 give a view of 9.6 x 6.4.
  v.view = {cam.center.x - hw, cam.center.y - hh, cam.center.x + hw, cam.center.y + hh};
  struct Item {
    int order;
    uint64_t created;
    SeenThing t;
  };
  std::vector<Item> items;
  int arrow_order = 0;
  for (const Object* o : engine.world().objects()) {
    if (!o->visible || o->destroy_pending() || !o->active()) continue;
    SeenThing t;
    t.id = o->id();
    t.name = o->name();
    const Vec3 s = o->world_scale();
    t.scale = {s.x, s.y};
    if (o->sprite) {
      const Sprite& sp = *o->sprite;
      t.picture = sp.image;
      t.rect = placed_rect(*o, sp.size, sp.pivot, sp.flip_x);
      t.color = sp.color;
      t.order = sp.order;
      // An arrow faded to half or less is not taken as one. The empty check keeps plain boxes from
      // matching when no arrow picture is set.
      if (!sp.image.empty() && sp.image == arrow_look.picture && sp.color.a > 0.5f) {
        // The tip in the picture (y down from the top) as a point of the object, then the world.
        const Vec3 p = o->position();
        const Mat3 r = o->world_rotation();
        const float px = sp.flip_x ? 1 - sp.pivot.x : sp.pivot.x;
        const float tx = sp.flip_x ? 1 - arrow_look.tip.x : arrow_look.tip.x;
        // The tip is given from the top and the pivot from the bottom, hence 1 - y: a tip at 0.9
        // with the pivot at 0.5 lies 0.4 of the height below the pivot.
        const Vec3 tip =
            p + r * Vec3{(tx - px) * sp.size.x * s.x, ((1 - arrow_look.tip.y) - sp.pivot.y) * sp.size.y * s.y, 0};
        // The tail shares the tip's x and sits at half height, so the direction runs along the
        // picture's own upright axis and turns with the object.
        const Vec3 tail = p + r * Vec3{(tx - px) * sp.size.x * s.x, (0.5f - sp.pivot.y) * sp.size.y * s.y, 0};
        const Vec2 d{tip.x - tail.x, tip.y - tail.y};
        const float len = std::hypot(d.x, d.y);
        // The topmost arrow is the one a child sees.
        if (!v.arrow || sp.order >= arrow_order) {
          // The direction has length 1, so it can be multiplied by a distance. A tip at exactly
          // half height leaves no direction, and straight down is used.
          v.arrow = SeenArrow{o->id(), {tip.x, tip.y}, len > 0 ? d * (1 / len) : Vec2{0, -1}};
          arrow_order = sp.order;
        }
      }
    } else if (o->tiled) {
      t.picture = o->tiled->image;
      t.rect = placed_rect(*o, o->tiled->size, {0.5f, 0.5f}, false);
      t.color = o->tiled->color;
      t.order = o->tiled->order;
    } else if (o->text && !o->text->text.empty()) {
      // Roughly the size the letters take.
      const float h = o->text->size, w = static_cast<float>(o->text->text.size()) * h * 0.55f;
      // The width is an estimate: ten letters of size 0.4 come to 10 x 0.4 x 0.55 = 2.2 units.
      t.text = true;
      t.picture = "\"" + o->text->text + "\"";
      t.rect = placed_rect(*o, {w, h}, {0.5f, 0.5f}, false);
      t.color = o->text->color;
      t.order = o->text->order;
    } else {
      continue;
    }
    // What lies outside the view is left out, so find() gives null for it just as for a thing that
    // is gone.
    if (!(area(t.rect) > 1e-6f) || !t.rect.overlaps(v.view)) continue;
    items.push_back({t.order, o->order(), std::move(t)});
  }
  // From here on, later in the list means drawn on top; top_at(), top_backdrop() and the hiding
  // below rely on it. Equal orders fall back on the object's own order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return std::tie(a.order, a.created) < std::tie(b.order, b.created);
  });
  const float view_area = area(v.view);
  for (Item& it : items) {
    // Only the part in view counts, so a huge picture that just reaches in at the edge is no
    // backdrop.
    const Rect on_view{std::max(it.t.rect.x0, v.view.x0), std::max(it.t.rect.y0, v.view.y0),
                       std::min(it.t.rect.x1, v.view.x1), std::min(it.t.rect.y1, v.view.y1)};
    // In a 9.6 x 6.4 view the share comes to about 36.9 square units. A veil with an opacity of
    // 0.9 or less does not qualify, and so hides nothing.
    it.t.backdrop = !it.t.text && area(on_view) >= kBackdropShare * view_area && it.t.color.a > 0.9f;
    v.things.push_back(std::move(it.t));
  }
  // Under a backdrop drawn later (higher), a thing is out of sight.
  for (size_t i = 0; i < v.things.size(); ++i) {
    for (size_t j = i + 1; j < v.things.size(); ++j) {
      const SeenThing& b = v.things[j];
      // The whole thing must lie within the backdrop, give or take 0.01; one that sticks out
      // further stays visible. At an equal order nothing is hidden.
      if (b.backdrop && b.order > v.things[i].order && inside(v.things[i].rect, grown(b.rect, 0.01f))) {
        v.things[i].hidden = true;
        break;
      }
    }
  }
  // The arrow was picked before anything was clipped or hidden, so one off the view or under a
  // backdrop is dropped here.
  if (v.arrow) {
    const SeenThing* a = v.find(v.arrow->id);
    if (!a || !a->seen()) v.arrow.reset();
  }
  return v;
}

std::string describe_point(Vec2 p, const Rect& view) {
  // Splits the view in thirds each way: x 2 units into a 9.6 wide view is 0.21, so "left". The
  // view must have a width and height above zero.
  const float fx = (p.x - view.x0) / (view.x1 - view.x0), fy = (p.y - view.y0) / (view.y1 - view.y0);
  const char* h = fx < 0.33f ? "left" : fx > 0.67f ? "right" : "";
  const char* v = fy < 0.33f ? "bottom" : fy > 0.67f ? "top" : "";
  std::string where = std::string(v) + (*v && *h ? " " : "") + h;
  return where.empty() ? "in the middle" : "at the " + where;
}

std::string describe(const SeenThing& t, const Rect& view) {
  // A text's picture already carries its quotes, so none are added.
  const std::string what = t.text              ? "the text " + t.picture
                           : t.picture.empty() ? "a plain box"
                                               : "the \"" + picture_words(t.picture) + "\" picture";
  return what + " " + describe_point(t.centre(), view) + " (object \"" + t.name + "\" at " + point(t.centre()) + ")";
}

}  // namespace eng
