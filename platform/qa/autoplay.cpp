// The autoplay's run: frame after frame, which hint to follow next, when it is stuck.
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

bool Autoplay::close_advert() {
  if (!ads_ || held_) return false;
  std::string why;
  if (!ads_->close_fullscreen(why)) return false;
  say("an advert covered the screen: its close button pressed, as a parent would");
  frames(2);
  return true;
}

void Autoplay::settle(double max_seconds) {
  // A step's answer may start a moment later (a tween's delay).
  if (!wait(0.3)) return;
  const double until = now() + max_seconds;
  while (now() < until && busy())
    if (!frame()) return;
}

void Autoplay::learn(const Rect& r) {
  const Vec2 c = r.center();
  std::erase_if(learned_, [&](const Rect& x) { return dist(x.center(), c) < 0.25f; });
  learned_.push_back(r);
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
  dump_screen();
  tell_the_end();
  result_.frames = frames_;
  return result_;
}

}  // namespace eng
