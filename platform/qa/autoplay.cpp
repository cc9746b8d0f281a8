#include "platform/qa/autoplay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/qa/play_runner.h"

namespace eng {
namespace {

// A child's hand, in world units (the view is 9.6 x 6.4).
constexpr float kFingerSpeed = 5.0f;    // units a second while carrying
constexpr float kRubSpeed = 3.0f;       // units a second while rubbing
constexpr float kFingerWidth = 0.15f;   // a child's fingertip is about this far across
constexpr float kWiggle = 0.3f;         // how far the finger moves to feel whether a thing follows
constexpr float kMoved = 0.3f;          // a move a child notices: more than the arrow's bob (0.2)
constexpr float kFaded = 0.08f;         // an opacity change a child notices
constexpr float kBackdropShare = 0.6f;  // of the view's area: a backdrop
constexpr double kMemorySeconds = 1.0;  // what "the last second" holds
constexpr double kRestSeconds = 0.2;    // the arrow rests when its tip stayed put this long
constexpr double kLookSeconds = 6.0;    // hands off the screen once every hint was tried
constexpr double kSearchBound = 15;     // x stuck_seconds: the longest search for where a thing goes

std::string point(Vec2 p) {
  char b[64];
  std::snprintf(b, sizeof b, "(%.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y));
  return b;
}

float dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

float area(const Rect& r) { return std::max(0.0f, r.x1 - r.x0) * std::max(0.0f, r.y1 - r.y0); }

bool inside(const Rect& inner, const Rect& outer) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

Rect grown(const Rect& r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

// The world rectangle of a w x h picture placed at `o` with `pivot` (0..1, y up from the bottom).
Rect placed_rect(const Object& o, Vec2 size, Vec2 pivot, bool flip_x) {
  const Vec3 s = o.world_scale(), p = o.position();
  const Mat3 r = o.world_rotation();
  const float px = flip_x ? 1 - pivot.x : pivot.x;
  Rect out{p.x, p.y, p.x, p.y};
  bool first = true;
  for (const float fx : {0.0f, 1.0f})
    for (const float fy : {0.0f, 1.0f}) {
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

std::string look_of(const std::string& picture) {
  std::string s = picture.substr(picture.rfind('/') == std::string::npos ? 0 : picture.rfind('/') + 1);
  if (const size_t dot = s.rfind('.'); dot != std::string::npos) s.resize(dot);
  while (!s.empty() && (std::isdigit(static_cast<unsigned char>(s.back())) || s.back() == '_' || s.back() == '-'))
    s.pop_back();
  return s;
}

// --- the screen ---

const SeenThing* ScreenView::find(ObjectId id) const {
  for (const SeenThing& t : things)
    if (t.id == id) return &t;
  return nullptr;
}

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

ScreenView look_at_screen(Engine& engine, const ArrowLook& arrow_look) {
  ScreenView v;
  v.scene = engine.scene_name();
  const Camera& cam = engine.camera();
  const float hh = cam.half_height, hw = cam.half_height * cam.aspect;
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
      if (!sp.image.empty() && sp.image == arrow_look.picture && sp.color.a > 0.5f) {
        // The tip in the picture (y down from the top) as a point of the object, then the world.
        const Vec3 p = o->position();
        const Mat3 r = o->world_rotation();
        const float px = sp.flip_x ? 1 - sp.pivot.x : sp.pivot.x;
        const float tx = sp.flip_x ? 1 - arrow_look.tip.x : arrow_look.tip.x;
        const Vec3 tip =
            p + r * Vec3{(tx - px) * sp.size.x * s.x, ((1 - arrow_look.tip.y) - sp.pivot.y) * sp.size.y * s.y, 0};
        const Vec3 tail = p + r * Vec3{(tx - px) * sp.size.x * s.x, (0.5f - sp.pivot.y) * sp.size.y * s.y, 0};
        const Vec2 d{tip.x - tail.x, tip.y - tail.y};
        const float len = std::hypot(d.x, d.y);
        // The topmost arrow is the one a child sees.
        if (!v.arrow || sp.order >= arrow_order) {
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
      t.text = true;
      t.picture = "\"" + o->text->text + "\"";
      t.rect = placed_rect(*o, {w, h}, {0.5f, 0.5f}, false);
      t.color = o->text->color;
      t.order = o->text->order;
    } else {
      continue;
    }
    if (!(area(t.rect) > 1e-6f) || !t.rect.overlaps(v.view)) continue;
    items.push_back({t.order, o->order, std::move(t)});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return std::tie(a.order, a.created) < std::tie(b.order, b.created);
  });
  const float view_area = area(v.view);
  for (Item& it : items) {
    const Rect on_view{std::max(it.t.rect.x0, v.view.x0), std::max(it.t.rect.y0, v.view.y0),
                       std::min(it.t.rect.x1, v.view.x1), std::min(it.t.rect.y1, v.view.y1)};
    it.t.backdrop = !it.t.text && area(on_view) >= kBackdropShare * view_area && it.t.color.a > 0.9f;
    v.things.push_back(std::move(it.t));
  }
  // Under a backdrop drawn later (higher), a thing is out of sight.
  for (size_t i = 0; i < v.things.size(); ++i) {
    for (size_t j = i + 1; j < v.things.size(); ++j) {
      const SeenThing& b = v.things[j];
      if (b.backdrop && b.order > v.things[i].order && inside(v.things[i].rect, grown(b.rect, 0.01f))) {
        v.things[i].hidden = true;
        break;
      }
    }
  }
  if (v.arrow) {
    const SeenThing* a = v.find(v.arrow->id);
    if (!a || !a->seen()) v.arrow.reset();
  }
  return v;
}

std::string describe_point(Vec2 p, const Rect& view) {
  const float fx = (p.x - view.x0) / (view.x1 - view.x0), fy = (p.y - view.y0) / (view.y1 - view.y0);
  const char* h = fx < 0.33f ? "left" : fx > 0.67f ? "right" : "";
  const char* v = fy < 0.33f ? "bottom" : fy > 0.67f ? "top" : "";
  std::string where = std::string(v) + (*v && *h ? " " : "") + h;
  return where.empty() ? "in the middle" : "at the " + where;
}

std::string describe(const SeenThing& t, const Rect& view) {
  const std::string what = t.text              ? "the text " + t.picture
                           : t.picture.empty() ? "a plain box"
                                               : "the \"" + picture_words(t.picture) + "\" picture";
  return what + " " + describe_point(t.centre(), view) + " (object \"" + t.name + "\" at " + point(t.centre()) + ")";
}

// --- the player ---

Autoplay::Autoplay(Engine& engine, uint64_t seed, double step, PlayAds* ads, AutoplaySettings settings)
    : engine_(engine),
      step_(step),
      ads_(ads),
      settings_(std::move(settings)),
      rng_(seed * 0x9E3779B97F4A7C15ull + 0x6175746f706c6179ull) {
  run_frame = [this] { engine_.frame(step_); };
}

bool Autoplay::over() const {
  return result_.finished || result_.quit || !result_.stuck.empty() || now() >= settings_.seconds;
}

bool Autoplay::frame() {
  if (over()) return false;
  run_frame();
  ++frames_;
  ScreenView v = look_at_screen(engine_, settings_.arrow);
  v.time = now();
  const std::string before = past_.empty() ? "" : past_.back().scene;
  // When each thing last came onto the screen or moved.
  for (const SeenThing& t : v.things) {
    const SeenThing* o = past_.empty() ? nullptr : past_.back().find(t.id);
    if (t.seen() && (!o || !o->seen() || dist(o->centre(), t.centre()) > 0.01f)) came_at_[t.id.index] = now();
  }
  // A new picture under everything (a close-up came or went): where things went on the old one
  // says nothing about this one.
  if (!past_.empty() && !(v.top_backdrop() == past_.back().top_backdrop()) && v.scene == past_.back().scene)
    learned_.clear();
  past_.push_back(std::move(v));
  while (past_.size() > 2 && past_.front().time < now() - kMemorySeconds) past_.pop_front();
  const std::string& scene = past_.back().scene;
  if (scene != before) {
    const bool room = std::find(settings_.rooms.begin(), settings_.rooms.end(), scene) != settings_.rooms.end();
    if (!result_.room.empty() && before == result_.room) {
      result_.finished = true;
      result_.left_for = scene;
    } else if (room && result_.room.empty()) {
      result_.room = scene;
    }
    held_ = false;  // a scene load lets go of every finger
    learned_.clear();
    worked_.clear();
    came_at_.clear();
    fresh_.clear();
    tried_.clear();
    attempts_.clear();
    spent_.clear();
    last_step_ = now();
    say("the screen is now \"" + scene + "\"");
  }
  if (engine_.app().quit_requested()) result_.quit = true;
  return !over();
}

bool Autoplay::frames(int n) {
  for (int i = 0; i < n; ++i)
    if (!frame()) return false;
  return true;
}

int Autoplay::frames_for(double seconds) const {
  return std::max(1, static_cast<int>(std::ceil(seconds / step_ - 1e-6)));
}

bool Autoplay::wait(double seconds) { return frames(frames_for(seconds)); }

// --- what the last second showed ---

bool Autoplay::pulses(const SeenThing& t) const {
  if (t.backdrop || !t.seen()) return false;
  float lo = t.scale.x, hi = t.scale.x, lo_y = t.scale.y, hi_y = t.scale.y;
  int turns = 0, present = 0;
  float last_a = -1, last_d = 0;
  for (const ScreenView& v : past_) {
    const SeenThing* s = v.find(t.id);
    if (!s) continue;
    ++present;
    lo = std::min(lo, s->scale.x);
    hi = std::max(hi, s->scale.x);
    lo_y = std::min(lo_y, s->scale.y);
    hi_y = std::max(hi_y, s->scale.y);
    const float a = s->color.a + s->color.r + s->color.g + s->color.b;
    if (last_a >= 0 && std::fabs(a - last_a) > 1e-4f) {
      const float d = a - last_a;
      if (last_d != 0 && (d > 0) != (last_d > 0)) ++turns;
      last_d = d;
    }
    last_a = a;
  }
  if (present < static_cast<int>(past_.size()) * 3 / 4) return false;
  const bool swells = (hi - lo) > 0.012f * std::fabs(hi) || (hi_y - lo_y) > 0.012f * std::fabs(hi_y);
  return swells || turns >= 2;
}

bool Autoplay::flickers(ObjectId id) const {
  int turns = 0;
  std::optional<bool> was;
  for (const ScreenView& v : past_) {
    const SeenThing* s = v.find(id);
    const bool shown = s && s->seen();
    if (was && shown != *was) ++turns;
    was = shown;
  }
  return turns >= 2;
}

std::optional<SeenArrow> Autoplay::resting_arrow() const {
  const std::optional<SeenArrow>& a = view().arrow;
  if (!a) return std::nullopt;
  for (auto it = past_.rbegin(); it != past_.rend() && it->time >= now() - kRestSeconds; ++it)
    if (!it->arrow || !(it->arrow->id == a->id) || dist(it->arrow->tip, a->tip) > 0.12f) return std::nullopt;
  if (past_.size() < 2 || past_.front().time > now() - kRestSeconds) return std::nullopt;
  return a;
}

std::vector<Autoplay::Hint> Autoplay::hints() const {
  std::vector<Hint> out;
  const ScreenView& v = view();
  if (const auto a = resting_arrow()) {
    const SeenThing* on = v.top_at(a->tip);
    Hint h;
    h.at = a->tip;
    h.along = a->dir;
    std::string at = on ? describe(*on, v.view) : "nothing drawn but the background, " + describe_point(a->tip, v.view);
    if (!on) {
      // Say what lies nearest, for whoever mends the layout.
      const SeenThing* near = nullptr;
      float best = 0;
      for (const SeenThing& t : v.things) {
        if (!t.seen() || t.backdrop || t.picture == settings_.arrow.picture) continue;
        const float dx = std::max({t.rect.x0 - a->tip.x, 0.0f, a->tip.x - t.rect.x1});
        const float dy = std::max({t.rect.y0 - a->tip.y, 0.0f, a->tip.y - t.rect.y1});
        const float d = std::hypot(dx, dy);
        if (!near || d < best) {
          near = &t;
          best = d;
        }
      }
      if (near && best < 1.5f) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", static_cast<double>(best));
        at += std::string(" (the nearest thing, ") + b + " away, is " + describe(*near, v.view) + ")";
      }
    }
    h.what = "the arrow pointed at " + at + ", its tip at " + point(a->tip);
    // The same hint while the arrow stays on the same thing (it may bob a little).
    char k[64];
    std::snprintf(k, sizeof k, "arrow %.0f %.0f", static_cast<double>(a->tip.x * 2), static_cast<double>(a->tip.y * 2));
    h.key = k + std::string(on ? " " + on->name : "");
    out.push_back(h);
  }
  std::vector<const SeenThing*> pulsing;
  for (const SeenThing& t : v.things)
    if (t.picture != settings_.arrow.picture && pulses(t) && !flickers(t.id)) pulsing.push_back(&t);
  std::stable_sort(pulsing.begin(), pulsing.end(),
                   [](const SeenThing* a, const SeenThing* b) { return a->order > b->order; });
  for (const SeenThing* t : pulsing) {
    Hint h;
    h.at = t->centre();
    h.what = describe(*t, v.view) + " pulsed";
    h.key = "pulse " + std::to_string(t->id.index) + "/" + std::to_string(t->id.gen);
    out.push_back(h);
  }
  // Last, what came onto the screen with the last step (a tool flying in): a child tries it
  // when the arrow shows only where it goes.
  if (!out.empty()) {
    for (auto it = v.things.rbegin(); it != v.things.rend(); ++it) {
      const SeenThing& t = *it;
      const auto came = came_at_.find(t.id.index);
      const bool recent = came != came_at_.end() && came->second >= last_step_ - 1.0 && came->second > 0;
      if (!(recent || fresh_.count(t.id.index)) || !t.seen() || t.backdrop || t.picture == settings_.arrow.picture ||
          pulses(t))
        continue;
      if (area(t.rect) > 0.25f * area(v.view)) continue;  // a close-up's card, not a thing to take
      Hint h;
      h.at = t.centre();
      h.what = describe(t, v.view) + " came with the last step";
      h.key = "fresh " + std::to_string(t.id.index) + "/" + std::to_string(t.id.gen);
      out.push_back(h);
    }
  }
  return out;
}

std::string Autoplay::changes(const ScreenView& a, const ScreenView& b, const std::set<uint32_t>& ignore,
                              std::set<uint32_t>* which) const {
  if (a.scene != b.scene) return "the screen changed to \"" + b.scene + "\"";
  std::vector<std::string> seen;
  const SeenThing* about = nullptr;
  auto add = [&](const std::string& s) {
    if (which && about) which->insert(about->id.index);
    if (seen.size() < 3) seen.push_back(s);
  };
  // The arrow's own comings and goings are hints, not answers: an idle hint brings it and takes
  // it away again at the first touch.
  const auto hint_only = [&](const SeenThing& t) { return t.picture == settings_.arrow.picture; };
  for (const SeenThing& t : b.things) {
    if (ignore.count(t.id.index) || flickers(t.id) || hint_only(t)) continue;
    const SeenThing* o = a.find(t.id);
    about = &t;
    const bool now_seen = t.seen(), was_seen = o && o->seen();
    if (now_seen && !was_seen) add(describe(t, b.view) + " appeared");
    else if (!now_seen && was_seen) add(describe(*o, a.view) + " went");
    else if (now_seen && was_seen) {
      if (t.picture != o->picture) add(describe(t, b.view) + " changed picture");
      else if (dist(t.centre(), o->centre()) > kMoved) add(describe(t, b.view) + " moved");
      else if (const float is = std::clamp(t.color.a, 0.0f, 1.0f), was = std::clamp(o->color.a, 0.0f, 1.0f);
               std::fabs(is - was) > kFaded)
        add(describe(t, b.view) + (is < was ? " faded" : " showed more"));
    }
  }
  for (const SeenThing& o : a.things) {
    if (ignore.count(o.id.index) || !o.seen() || b.find(o.id) || flickers(o.id) || hint_only(o)) continue;
    about = nullptr;
    add(describe(o, a.view) + " went");
  }
  std::string s;
  for (const std::string& x : seen) s += (s.empty() ? "" : "; ") + x;
  return s;
}

std::string Autoplay::what_is_on_screen() const {
  const ScreenView& v = view();
  std::vector<const SeenThing*> shown;
  for (auto it = v.things.rbegin(); it != v.things.rend() && shown.size() < 6; ++it)
    if (it->seen() && !it->backdrop && !(v.arrow && it->id == v.arrow->id)) shown.push_back(&*it);
  if (shown.empty()) return "nothing but the background";
  std::string s;
  for (const SeenThing* t : shown) s += (s.empty() ? "" : ", ") + describe(*t, v.view);
  return s;
}

// --- the finger ---

Vec2 Autoplay::clamp_to_view(Vec2 w) const {
  const Rect& r = view().view;
  return {std::clamp(w.x, r.x0 + 0.02f, r.x1 - 0.02f), std::clamp(w.y, r.y0 + 0.02f, r.y1 - 0.02f)};
}

void Autoplay::down(Vec2 w) {
  const Vec3 s = engine_.camera().world_to_screen({w.x, w.y, 0});
  engine_.input().push({PointerEvent::Down, 0, s.x, s.y});
  finger_ = w;
  held_ = true;
}

void Autoplay::move(Vec2 w) {
  const Vec3 s = engine_.camera().world_to_screen({w.x, w.y, 0});
  engine_.input().push({PointerEvent::Move, 0, s.x, s.y});
  finger_ = w;
}

void Autoplay::up() {
  if (!held_) return;
  const Vec3 s = engine_.camera().world_to_screen({finger_.x, finger_.y, 0});
  engine_.input().push({PointerEvent::Up, 0, s.x, s.y});
  held_ = false;
}

bool Autoplay::following(ObjectId held, Vec2 offset) const {
  const SeenThing* t = view().find(held);
  return t && t->seen() && dist(t->centre() + offset, finger_) < kMoved + 0.05f;
}

bool Autoplay::glide(Vec2 to, ObjectId held, Vec2 offset) {
  to = clamp_to_view(to);
  const Vec2 from = finger_;
  const int n = std::max(1, static_cast<int>(std::ceil(dist(from, to) / (kFingerSpeed * static_cast<float>(step_)))));
  for (int i = 1; i <= n; ++i) {
    move(i == n ? to : from + (to - from) * (static_cast<float>(i) / static_cast<float>(n)));
    if (!frame()) return false;
    if (!held_) return false;
    if (held && !following(held, offset)) return false;
  }
  return true;
}

// --- the actions ---

bool Autoplay::close_advert() {
  if (!ads_ || held_) return false;
  std::string why;
  if (!ads_->close_fullscreen(why)) return false;
  say("an advert covered the screen: its close button pressed, as a parent would");
  frames(2);
  return true;
}

Autoplay::Outcome Autoplay::use(const Hint& h) {
  const ScreenView before = view();
  // What was on its way already does not answer the press.
  const std::set<uint32_t> moving = on_their_way();
  // A finger is no point: after a press right at the arrow's tip did nothing, the next lands a
  // finger's width further on (and the step says so).
  const int tries = attempts_[h.key]++;
  nudged_ = (tries % 2 == 1) && (h.along.x != 0 || h.along.y != 0);
  const Vec2 at = clamp_to_view(nudged_ ? h.at + h.along * kFingerWidth : h.at);
  say("press at " + point(at) + (nudged_ ? ", a finger's width past the tip" : "") + ": " + h.what);
  down(at);
  if (!frames(2)) return Outcome::Over;
  // Feel whether something follows: a little way towards the middle of the view.
  const ScreenView pressed = view();
  const Vec2 mid = pressed.view.center();
  const float d = dist(mid, at);
  const Vec2 way = d > 0.01f ? (mid - at) * (kWiggle / d) : Vec2{kWiggle, 0};
  if (!glide(at + way)) return over() ? Outcome::Over : Outcome::Nothing;
  if (!frames(1)) return Outcome::Over;
  const ScreenView felt = view();
  const Vec2 moved = finger_ - at;
  ObjectId held;
  std::set<uint32_t> with_it;
  float best = 0;
  bool best_under = false;
  int best_order = 0;
  for (const SeenThing& t : felt.things) {
    const SeenThing* p = pressed.find(t.id);
    if (!p || !t.seen() || (felt.arrow && t.id == felt.arrow->id)) continue;
    const Vec2 e = t.centre() - p->centre();
    const float miss = dist(e, moved);
    if (miss > 0.45f * std::hypot(moved.x, moved.y)) continue;
    with_it.insert(t.id.index);
    const bool under = p->rect.contains(at);
    if (!held || (under && !best_under) ||
        (under == best_under && (t.order > best_order || (t.order == best_order && miss < best)))) {
      held = t.id;
      best = miss;
      best_under = under;
      best_order = t.order;
    }
  }
  if (!held) {
    // A tap: back to where it went down, then let go.
    if (!glide(at)) return over() ? Outcome::Over : Outcome::Nothing;
    up();
    if (!frame()) return Outcome::Over;
    for (int i = 0, n = frames_for(1.5); i < n; ++i) {
      std::set<uint32_t> which;
      const std::string c = changes(before, view(), moving, &which);
      if (!c.empty()) {
        settle(3.0);
        // What only came and went again (the game's own animation) was no answer.
        which.clear();
        const std::string lasting = changes(before, view(), moving, &which);
        if (lasting.empty()) break;
        note_step(lasting, which);
        return Outcome::Progress;
      }
      if (!frame()) return Outcome::Over;
    }
    failed_[h.key] = "pressing there did nothing";
    if (attempts_[h.key] >= 2) spent_.insert(h.key);
    return Outcome::Nothing;
  }
  return carry(h, held, with_it, before, moving);
}

std::set<uint32_t> Autoplay::peers_of(const SeenThing& held) const {
  // Things that pulse along with the one taken are more of the same kind, not where it goes.
  std::set<uint32_t> out;
  if (!pulses(held)) return out;
  auto near = [](float a, float b) { return std::fabs(a - b) <= 0.25f * std::max(a, b); };
  for (const SeenThing& t : view().things) {
    const bool alike = t.picture == held.picture || (near(t.width(), held.width()) && near(t.height(), held.height()));
    if (!(t.id == held.id) && alike && pulses(t)) out.insert(t.id.index);
  }
  return out;
}

std::set<uint32_t> Autoplay::on_their_way() const {
  // Things that moved further in the last quarter second than a bob or a pulse does.
  std::set<uint32_t> out;
  const ScreenView* then = nullptr;
  for (const ScreenView& v : past_)
    if (v.time <= now() - 0.25) then = &v;
  if (!then) return out;
  for (const SeenThing& t : view().things) {
    if (!t.seen() || t.backdrop || (view().arrow && t.id == view().arrow->id)) continue;
    const SeenThing* o = then->find(t.id);
    if (!o || !o->seen() || flickers(t.id)) continue;
    const float moved = std::max({std::fabs(o->rect.x0 - t.rect.x0), std::fabs(o->rect.x1 - t.rect.x1),
                                  std::fabs(o->rect.y0 - t.rect.y0), std::fabs(o->rect.y1 - t.rect.y1)});
    if (moved > 0.12f) out.insert(t.id.index);
  }
  return out;
}

bool Autoplay::busy() const { return past_.size() < 2 || !on_their_way().empty(); }

void Autoplay::settle(double max_seconds) {
  // A step's answer may start a moment later (a tween's delay).
  if (!wait(0.3)) return;
  const double until = now() + max_seconds;
  while (now() < until && busy())
    if (!frame()) return;
}

std::vector<Autoplay::Target> Autoplay::targets(const SeenThing& held, const Rect& home,
                                                const std::set<uint32_t>& with_it,
                                                const std::set<uint32_t>& peers) const {
  const ScreenView& v = view();
  std::vector<Target> out;
  std::set<uint32_t> skip = with_it;
  skip.insert(held.id.index);
  auto thing = [&](const SeenThing& t, const std::string& why) {
    out.push_back({"thing " + std::to_string(t.id.index) + "/" + std::to_string(t.id.gen), describe(t, v.view) + why,
                   t.rect, t.picture});
  };
  auto place = [&](Vec2 p, const std::string& why) {
    char k[64];
    std::snprintf(k, sizeof k, "place %.0f %.0f", static_cast<double>(p.x * 4), static_cast<double>(p.y * 4));
    out.push_back(
        {k, describe_point(p, v.view) + " " + point(p) + why, {p.x - 0.1f, p.y - 0.1f, p.x + 0.1f, p.y + 0.1f}});
  };
  // 1. What the arrow points at now, unless it still points at the held thing.
  if (const auto a = resting_arrow();
      a && !grown(held.rect, 0.15f).contains(a->tip) && !grown(home, 0.15f).contains(a->tip)) {
    if (const SeenThing* on = v.top_at(a->tip, skip)) thing(*on, ", where the arrow points");
    place(a->tip, ", the arrow's tip");
    place(a->tip + a->dir * 0.4f, ", just past the arrow's tip");
    out.back().past_tip = true;
  }
  // 2. Where a thing was taken before: the next of its kind likely goes there too.
  for (auto it = learned_.rbegin(); it != learned_.rend(); ++it) {
    const Vec2 c = it->center();
    if (!v.view.contains(c) || grown(held.rect, 0.1f).contains(c)) continue;
    char k[64];
    std::snprintf(k, sizeof k, "learned %.0f %.0f", static_cast<double>(c.x * 4), static_cast<double>(c.y * 4));
    out.push_back({k, describe_point(c, v.view) + " " + point(c) + ", where a thing was taken before", *it});
  }
  std::vector<const SeenThing*> rest;
  for (const SeenThing& t : v.things)
    if (t.seen() && !t.backdrop && !skip.count(t.id.index) && t.picture != settings_.arrow.picture &&
        !peers.count(t.id.index))
      rest.push_back(&t);
  // 3. What came with the last step: appeared, arrived, changed.
  for (const SeenThing* t : rest)
    if (fresh_.count(t->id.index)) thing(*t, ", new with the last step");
  // 4. What pulses.
  for (const SeenThing* t : rest)
    if (pulses(*t)) thing(*t, ", which pulsed");
  // 5. A slot or an outline of the held thing's size.
  auto near = [](float a, float b) { return std::fabs(a - b) <= 0.15f * std::max(a, b); };
  for (const SeenThing* t : rest)
    if ((near(t->width(), held.width()) && near(t->height(), held.height())) ||
        (near(t->width(), held.height()) && near(t->height(), held.width())))
      thing(*t, ", the held thing's size");
  // 6. More of a dirt seen fading.
  // (down to the faintest trace: it is gone only when nothing at all is drawn)
  for (const SeenThing& t : v.things)
    if (!t.hidden && t.color.a > 0 && worked_.count(look_of(t.picture)) && !skip.count(t.id.index) &&
        t.picture != settings_.arrow.picture)
      thing(t, t.seen() ? ", like what reacted to it before" : ", the last trace of a dirt");
  // 7. Everything else drawn, nearest first; last, the things like the held one.
  std::vector<const SeenThing*> by_distance = rest;
  for (const SeenThing& t : v.things)
    if (peers.count(t.id.index) && t.seen() && !skip.count(t.id.index) && t.picture != settings_.arrow.picture)
      by_distance.push_back(&t);
  std::stable_sort(by_distance.begin(), by_distance.end(), [&](const SeenThing* a, const SeenThing* b) {
    return dist(a->centre(), held.centre()) < dist(b->centre(), held.centre());
  });
  const size_t blind_from = out.size();
  for (const SeenThing* t : by_distance) thing(*t, peers.count(t->id.index) ? ", like the held thing" : "");
  // 8. Last, places all over the picture, nearest first: what goes where the room's own picture
  // shows it (a sink drawn in the background) is found so, and the run says it had to search.
  std::vector<Vec2> grid;
  for (int gx = 0; gx < 6; ++gx)
    for (int gy = 0; gy < 4; ++gy)
      grid.push_back({v.view.x0 + (static_cast<float>(gx) + 0.5f) / 6 * (v.view.x1 - v.view.x0),
                      v.view.y0 + (static_cast<float>(gy) + 0.5f) / 4 * (v.view.y1 - v.view.y0)});
  std::stable_sort(grid.begin(), grid.end(),
                   [&](Vec2 a, Vec2 b) { return dist(a, held.centre()) < dist(b, held.centre()); });
  for (const Vec2 p : grid)
    if (!grown(held.rect, 0.3f).contains(p)) place(p, ", somewhere on the picture");
  for (size_t i = blind_from; i < out.size(); ++i) out[i].blind = true;
  // Each once, and not those tried already for this hint.
  std::vector<Target> unique;
  std::set<std::string> keys;
  for (Target& t : out) {
    if (!keys.insert(t.key).second) continue;
    if (tried_.count(t.key)) continue;
    unique.push_back(std::move(t));
  }
  return unique;
}

int Autoplay::work_on(const Target& t, ObjectId held, const std::set<uint32_t>& with_it, std::optional<Rect> lead) {
  const SeenThing* h0 = view().find(held);
  if (!h0) return -1;
  const Vec2 offset = finger_ - h0->centre();
  const Vec2 hold_half{h0->width() * 0.5f, h0->height() * 0.5f};
  const ObjectId arrow = view().arrow ? view().arrow->id : ObjectId{};
  bool reacted = false;
  double last_reaction = -1;
  const std::string target_picture = t.picture;
  ScreenView prev = view();
  Rect area_to_rub = lead ? *lead : t.rect;
  // One frame's reaction: something faded, went, appeared or changed picture (the held thing
  // and what it carries too: a dirty plate comes clean in the hand).
  auto react = [&]() {
    const ScreenView& v = view();
    bool any = v.scene != prev.scene;
    for (const SeenThing& s : v.things) {
      if ((arrow && s.id == arrow) || flickers(s.id)) continue;
      const SeenThing* o = prev.find(s.id);
      if (!o) {
        any = any || s.seen();
        continue;
      }
      if (s.picture != o->picture && s.seen()) any = true;
      // Fading down to the last trace (a child rubs until nothing at all is left to see), or
      // showing more (foam coming up under the sponge).
      const bool fades = !o->hidden && o->color.a > 0 && s.color.a < o->color.a - 0.001f;
      const bool shows = !s.hidden && s.color.a > o->color.a + 0.001f && o->color.a < 1 && s.color.a > 0;
      if (fades || shows) {
        any = true;
        if (s.id == held || with_it.count(s.id.index)) continue;
        worked_.insert(look_of(s.picture));
        if (!target_picture.empty()) worked_.insert(look_of(target_picture));
        // Go on over what reacts.
        if (s.color.a > 0) area_to_rub = s.rect;
      }
    }
    for (const SeenThing& o : prev.things)
      if (!(arrow && o.id == arrow) && o.seen() && !v.find(o.id) && !flickers(o.id)) any = true;
    prev = v;
    if (any) {
      reacted = true;
      last_reaction = now();
    }
  };
  // Hold still first, and for as long as that makes something react: some things want to be
  // held in place. Then rub, for as long as the rubbing makes something react.
  const double start = now();
  bool rubbing = false;
  double rub_start = 0, phase = std::uniform_real_distribution<double>(0, 6.283)(rng_);
  while (true) {
    const bool reacting = last_reaction >= 0 && now() - last_reaction < 0.6;
    if (!rubbing && now() - start >= 0.4 && !reacting) {
      rubbing = true;
      rub_start = now();
    }
    if (rubbing && now() - rub_start > 1.0 && !(last_reaction >= rub_start && now() - last_reaction < 1.0)) break;
    if (now() - start > 20.0) break;
    if (rubbing) {
      // A figure over the dirt, wide enough that the held thing's whole body crosses it.
      const Rect& r = area_to_rub;
      const float ax = std::max(0.15f, (r.x1 - r.x0) * 0.5f + hold_half.x * 0.5f);
      const float ay = std::max(0.15f, (r.y1 - r.y0) * 0.5f + hold_half.y * 0.5f);
      phase += static_cast<double>(kRubSpeed) * step_ / static_cast<double>(std::max(ax, ay));
      const Vec2 c = r.center();
      move(clamp_to_view({c.x + ax * static_cast<float>(std::sin(phase)) + offset.x,
                          c.y + ay * static_cast<float>(std::sin(phase * 2.3)) + offset.y}));
    }
    if (!frame() || !held_) return -1;
    if (!following(held, offset)) return -1;
    react();
  }
  return reacted ? 1 : 0;
}

Autoplay::Outcome Autoplay::carry(const Hint& h, ObjectId held, const std::set<uint32_t>& with_it,
                                  const ScreenView& before, const std::set<uint32_t>& moving) {
  // Taking a thing may bring the arrow to where it goes: let it come to rest first.
  if (!wait(0.35)) return Outcome::Over;
  for (const double until = now() + 1.0; now() < until && view().arrow && !resting_arrow();)
    if (!frame()) return Outcome::Over;
  past_tip_ = false;
  blind_.clear();
  const SeenThing* h0 = view().find(held);
  if (!h0) return Outcome::Nothing;
  const std::set<uint32_t> peers = peers_of(*h0);
  const std::string held_what = describe(*h0, view().view);
  const SeenThing* at_home = before.find(held);
  const Vec2 home = at_home ? at_home->centre() : h0->centre();
  const Rect home_rect = at_home ? at_home->rect : h0->rect;
  bool reacted = false;
  std::optional<Rect> last_target;
  std::set<uint32_t> ignore = with_it;
  ignore.insert(held.index);
  ignore.insert(moving.begin(), moving.end());
  while (true) {
    const SeenThing* hs = view().find(held);
    if (!hs) break;
    const Vec2 offset = finger_ - hs->centre();
    std::vector<Target> ts = targets(*hs, home_rect, with_it, peers);
    if (ts.empty()) {
      tried_.clear();  // all tried: start over next time
      spent_.insert(h.key);
      break;
    }
    const Target& t = ts.front();
    last_target = t.rect;
    past_tip_ = t.past_tip;
    blind_ = t.blind ? t.what : "";
    tried_.insert(t.key);
    tried_what_.push_back(t.what);
    say("carry " + held_what + " to " + t.what);
    const ScreenView set_off = view();
    if (!glide(t.rect.center() + offset, held, offset)) {
      if (over()) return Outcome::Over;
      if (!held_) break;
      say("it jumped away from the finger: taken into place");
      learn(t.rect);
      up();
      frames(1);
      settle(3.0);
      note_step(held_what + " was taken into place");
      return Outcome::Progress;
    }
    // What reacted on the way (the held thing passed over a dirt) is where to work.
    std::optional<Rect> lead;
    for (const SeenThing& x : view().things) {
      const SeenThing* o = set_off.find(x.id);
      if (!o || x.id == held || with_it.count(x.id.index) || x.hidden || x.picture == settings_.arrow.picture) continue;
      // Only what shows: opacity is drawn between 0 and 1.
      const float was = std::clamp(o->color.a, 0.0f, 1.0f), is = std::clamp(x.color.a, 0.0f, 1.0f);
      if (std::fabs(is - was) > 0.001f && x.picture == o->picture && dist(x.centre(), o->centre()) < 0.05f) {
        worked_.insert(look_of(x.picture));
        if (!lead) lead = x.rect;
      }
    }
    if (lead) say("something reacted on the way: working there");
    int r = work_on(t, held, with_it, lead);
    if (r == 0 && lead) r = 1;
    if (over()) return Outcome::Over;
    if (r < 0) {
      learn(t.rect);
      up();
      frames(1);
      settle(3.0);
      note_step(held_what + " was taken from the finger");
      return Outcome::Progress;
    }
    if (r > 0) {
      reacted = true;
      say("something reacted: going on");
      continue;
    }
    break;
  }
  // Let go here.
  const Vec2 dropped = view().find(held) ? view().find(held)->centre() : finger_;
  up();
  if (!frame()) return Outcome::Over;
  // Let what it does on letting go come to rest (it may fly home, or into its place).
  if (!wait(0.3)) return Outcome::Over;
  for (const double until = now() + 2.0; now() < until && busy();)
    if (!frame()) return Outcome::Over;
  std::set<uint32_t> which;
  std::string c = changes(before, view(), ignore, &which);
  if (c.empty()) {
    if (const SeenThing* now_at = view().find(held)) {
      if (dist(now_at->centre(), home) > kMoved && dist(now_at->centre(), dropped) > kMoved)
        c = held_what + " went into a place of its own";
    } else {
      c = held_what + " went";
    }
  }
  if (!c.empty() && !reacted && last_target) learn(*last_target);
  if (!c.empty() || reacted) {
    settle(3.0);
    note_step(c.empty() ? "something reacted to " + held_what : c, which);
    return Outcome::Progress;
  }
  if (last_target)
    std::erase_if(learned_, [&](const Rect& r) { return dist(r.center(), last_target->center()) < 0.25f; });
  std::string places;
  for (size_t i = 0; i < tried_what_.size() && i < 4; ++i) places += (i ? "; " : "") + tried_what_[i];
  if (tried_what_.size() > 4) places += "; and " + std::to_string(tried_what_.size() - 4) + " places more";
  failed_[h.key] = held_what + " followed the finger, but letting it go on " + (places.empty() ? "the spot" : places) +
                   " changed nothing";
  return Outcome::Nothing;
}

void Autoplay::learn(const Rect& r) {
  const Vec2 c = r.center();
  std::erase_if(learned_, [&](const Rect& x) { return dist(x.center(), c) < 0.25f; });
  learned_.push_back(r);
}

void Autoplay::say(const std::string& what) {
  if (!on_step) return;
  char t[32];
  std::snprintf(t, sizeof t, "%.2f s", now());
  on_step(std::string(t) + " " + engine_.scene_name() + ": " + what);
}

void Autoplay::note_step(const std::string& change, const std::set<uint32_t>& which) {
  if (std::getenv("TIDY_AUTOPLAY_DUMP"))
    for (const SeenThing& t : view().things)
      say("dump: " + describe(t, view().view) + " order " + std::to_string(t.order) + " alpha " + str(t.color.a) +
          (t.hidden ? " hidden" : "") + (t.backdrop ? " backdrop" : "") + " size " + str(t.width()) + "x" +
          str(t.height()));
  fresh_ = which;
  ++result_.steps;
  last_step_ = now();
  last_done_ = change;
  tried_.clear();
  tried_what_.clear();
  failed_.clear();
  attempts_.clear();
  spent_.clear();
  looked_ = false;
  say("step " + std::to_string(result_.steps) + " done: " + change);
  if (past_tip_) {
    const std::string note = "step " + std::to_string(result_.steps) + ": letting go at the arrow's tip did nothing; " +
                             "a little further on, past the tip, it worked";
    result_.notes.push_back(note);
    say("noticed: " + note);
  }
  past_tip_ = false;
  if (!blind_.empty()) {
    const std::string note = "step " + std::to_string(result_.steps) + ": nothing showed where the held thing goes; " +
                             "it was found by trying place after place (" + blind_ + ")";
    result_.notes.push_back(note);
    say("noticed: " + note);
  }
  blind_.clear();
  if (nudged_) {
    const std::string note = "step " + std::to_string(result_.steps) +
                             ": a press right at the arrow's tip did nothing; " +
                             "a finger's width further on it worked";
    result_.notes.push_back(note);
    say("noticed: " + note);
  }
  nudged_ = false;
}

AutoplayResult Autoplay::run() {
  result_ = AutoplayResult{};
  if (engine_.app().quit_requested()) result_.quit = true;
  ScreenView first = look_at_screen(engine_, settings_.arrow);
  past_.assign(1, first);
  if (std::find(settings_.rooms.begin(), settings_.rooms.end(), first.scene) != settings_.rooms.end())
    result_.room = first.scene;
  last_step_ = now();
  std::string last_hint;
  double no_hint_since = -1;
  while (!over()) {
    if (close_advert()) continue;
    settle(1.5);
    if (over()) break;
    const std::vector<Hint> hs = hints();
    if (hs.empty()) {
      if (no_hint_since < 0) no_hint_since = now();
      // While things move on their own the game is busy, not stuck.
      const std::string c = changes(past_.front(), view(), {});
      if (!c.empty()) no_hint_since = now();
      if (now() - no_hint_since >= settings_.stuck_seconds && now() - last_step_ >= settings_.stuck_seconds) {
        char s[32];
        std::snprintf(s, sizeof s, "%g", settings_.stuck_seconds);
        result_.stuck =
            "nothing pointed or pulsed for " + std::string(s) + " s; the screen showed " + what_is_on_screen();
        break;
      }
      frame();
      continue;
    }
    no_hint_since = -1;
    // The hint tried least since the last step, the arrow and the topmost first among equals;
    // one tried every way only when all were.
    const Hint* pick = &hs.front();
    auto worse = [&](const Hint& a, const Hint& b) {
      return std::pair(spent_.count(a.key), attempts_[a.key]) > std::pair(spent_.count(b.key), attempts_[b.key]);
    };
    for (const Hint& x : hs)
      if (worse(*pick, x)) pick = &x;
    const Hint h = *pick;
    const Outcome o = use(h);
    if (o == Outcome::Over) break;
    if (o == Outcome::Progress) continue;
    // Stuck: nothing counted for a while though every hint was tried twice over (or for much
    // longer, whatever was tried).
    bool all_tried = true;
    std::set<std::string> shown;
    for (const Hint& x : hints()) {
      all_tried = all_tried && spent_.count(x.key);
      shown.insert(x.key);
    }
    // Every hint tried and nothing came of it: a puzzled child takes its hands off the screen
    // and looks, and the game may show more (its hint after a while without a touch).
    if (all_tried && !looked_) {
      looked_ = true;
      say("every hint tried: hands off the screen, looking for " + std::to_string(static_cast<int>(kLookSeconds)) +
          " s");
      bool more = false;
      for (const double until = now() + kLookSeconds; !more && now() < until;) {
        if (!frame()) break;
        for (const Hint& x : hints()) more = more || !shown.count(x.key);
      }
      if (over()) break;
      if (more) continue;
    }
    const double quiet = now() - last_step_;
    if ((quiet >= settings_.stuck_seconds && all_tried && looked_) || quiet >= kSearchBound * settings_.stuck_seconds) {
      char s[32];
      std::snprintf(s, sizeof s, "%.0f", now() - last_step_);
      std::string why;
      for (const Hint& x : hs) {
        auto f = failed_.find(x.key);
        why += (why.empty() ? "" : "; and ") + x.what + "; " +
               (f != failed_.end() ? f->second : "pressing there did nothing");
      }
      result_.stuck = why + " for " + s + " s; the screen showed " + what_is_on_screen();
      break;
    }
    // Let the screen settle before the next try.
    if (!wait(0.3)) break;
  }
  up();
  if (std::getenv("TIDY_AUTOPLAY_DUMP"))
    for (const SeenThing& t : view().things)
      say("dump: " + describe(t, view().view) + " order " + std::to_string(t.order) + " alpha " + str(t.color.a) +
          (t.hidden ? " hidden" : "") + (t.backdrop ? " backdrop" : "") + " size " + str(t.width()) + "x" +
          str(t.height()));
  if (result_.finished) note_step("the room was left for \"" + result_.left_for + "\"");
  if (!result_.stuck.empty()) {
    const std::string where =
        result_.room.empty() ? "\"" + engine_.scene_name() + "\"" : "the room \"" + result_.room + "\"";
    result_.stuck = where + ", step " + std::to_string(result_.steps + 1) +
                    (last_done_.empty() ? " (the first)" : " (after: " + last_done_ + ")") + ": " + result_.stuck;
  } else if (!result_.finished && !result_.quit) {
    char s[32];
    std::snprintf(s, sizeof s, "%g", settings_.seconds);
    result_.stuck = "the room was not finished in " + std::string(s) +
                    " s; the last step done: " + (last_done_.empty() ? "none" : last_done_);
  }
  result_.frames = frames_;
  return result_;
}

}  // namespace eng
