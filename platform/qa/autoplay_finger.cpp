// The autoplay's finger: it presses, feels whether something follows, carries it in
// finger-sized steps, holds still and rubs, and lets go.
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

}  // namespace eng
