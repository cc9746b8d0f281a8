// What the autoplay makes of the last second of frames: what pulses, rests, moves or changed;
// the hints on screen; where a held thing might go.
#include "platform/qa/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/qa/autoplay_measures.h"
#include "platform/qa/play_runner.h"

namespace eng {

using namespace autoplay_detail;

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

}  // namespace eng
