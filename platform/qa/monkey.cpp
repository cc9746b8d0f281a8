/*
 * Plays the game with random input until a frame budget is spent or the game asks to quit. run()
 * draws an action by weight; the action picks a target among the world's objects or a random
 * point, reports itself through say(), pushes input and lets time pass through frame(). frame() is
 * the one place that counts frames and notices a quit, and its false result makes an action give
 * up at once. fingers_ keeps the last world point of each finger, from which glide() starts and at
 * which up() lifts.
 */
#include "platform/qa/monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/physics.h"
#include "platform/qa/play_runner.h"

namespace eng {
namespace {

constexpr float kShake = 0.03f;          // world units a child's hand wobbles per frame
// Rolled once per frame, so longer glides meet it more often: over 60 frames the chance of at
// least one press is 1 - 0.997^60, about 0.165.
constexpr float kBackOnTheWay = 0.003f;  // chance per frame of a glide that back is pressed
constexpr float kNetOnTheWay = 0.0015f;  // ... that the network comes or goes

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }
std::string point(Vec2 p) { return "(" + str(p.x) + ", " + str(p.y) + ")"; }

// box() wins when both colliders are enabled; null when neither is present and enabled.
// touchable_point() dereferences the result, which relies on touchables() having dropped the
// objects that give null.
const Collider* enabled_collider(const Object& o) {
  for (const Collider* c : {o.box(), o.box2d()})
    if (c && c->enabled) return c;
  return nullptr;
}

}  // namespace

// The multiplier is odd, so different seeds stay different after the 64-bit wrap, and the added
// constant keeps seed 0 from giving a zero state.
Monkey::Monkey(Engine& engine, uint64_t seed, double step, PlayAds* ads)
    : engine_(engine), step_(step), ads_(ads), rng_(seed * 0x9E3779B97F4A7C15ull + 0x6d6f6e6b6579ull) {
  // The lambda holds `this`, so a copied Monkey would go on calling through the original one.
  run_frame = [this] { engine_.frame(step_); };
}

// --- time ---

bool Monkey::out_of_time() const { return stats_.quit || stats_.frames >= budget_; }

// Already returns false for the frame that spends the budget or sees the quit, so a caller stops
// there instead of pushing input that no frame would deliver.
bool Monkey::frame() {
  if (out_of_time()) return false;
  run_frame();
  ++stats_.frames;
  note_scene();
  if (engine_.app().quit_requested()) stats_.quit = true;
  return !out_of_time();
}

// With n = 0 it runs nothing and returns true, even when the run is over.
bool Monkey::frames(uint64_t n) {
  for (uint64_t i = 0; i < n; ++i)
    if (!frame()) return false;
  return true;
}

bool Monkey::wait(double seconds) {
  // Rounds up to whole frames, at least one. The 1e-6 absorbs rounding noise: 0.1f seconds at a
  // step of 0.02 gives 5.00000007, which would otherwise become 6 frames instead of 5.
  return frames(static_cast<uint64_t>(std::max(1.0, std::ceil(seconds / step_ - 1e-6))));
}

// --- random choices ---

float Monkey::uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

// For n <= 1 no random number is drawn; the distribution would need an upper bound that is not
// below 0.
int Monkey::pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }

// Each call takes from rng_, so adding, dropping or reordering one changes the later choices of
// the same seed. In conditions such as `chance(p) && !frame()` the order matters too: the frame
// runs only when the chance comes up.
bool Monkey::chance(float p) { return uniform(0, 1) < p; }

// --- what is on screen ---

bool Monkey::on_screen(Vec2 w) const {
  const Camera& cam = engine_.camera();
  const Vec3 s = cam.world_to_screen({w.x, w.y, 0});
  // The right and bottom edges are outside: on a screen 800 wide, 799.5 is on it and 800 is not.
  return s.x >= 0 && s.y >= 0 && s.x < static_cast<float>(cam.screen_w()) && s.y < static_cast<float>(cam.screen_h());
}

Vec2 Monkey::clamp_to_screen(Vec2 w) const {
  const Camera& cam = engine_.camera();
  Vec3 s = cam.world_to_screen({w.x, w.y, 0});
  // Clamps in pixels, then maps back through the same camera: on a screen 800 wide, 812 becomes
  // 799. std::clamp needs its lower bound not above the upper one, so the screen must be at least
  // one pixel each way.
  s.x = std::clamp(s.x, 0.0f, static_cast<float>(cam.screen_w() - 1));
  s.y = std::clamp(s.y, 0.0f, static_cast<float>(cam.screen_h() - 1));
  const Vec3 back = cam.screen_to_world(s);
  return {back.x, back.y};
}

Vec2 Monkey::random_point() {
  const Camera& cam = engine_.camera();
  // Drawn in pixels, so the whole view is covered at whatever zoom. Braces evaluate left to right,
  // so x is always drawn before y and a seed repeats exactly; plain function arguments would not
  // promise that.
  const Vec3 s{uniform(0, static_cast<float>(cam.screen_w() - 1)), uniform(0, static_cast<float>(cam.screen_h() - 1)),
               0};
  const Vec3 w = cam.screen_to_world(s);
  return {w.x, w.y};
}

std::vector<Object*> Monkey::touchables() const {
  std::vector<Object*> out;
  for (Object* o : engine_.world().objects()) {
    if (!o->active() || o->destroy_pending() || !enabled_collider(*o)) continue;
    const Vec3 p = o->position();
    // Only the object's position is tested, so a wide object whose position is off screen is left
    // out even if part of it shows.
    if (on_screen({p.x, p.y})) out.push_back(o);
  }
  return out;
}

bool Monkey::touchable_point(Vec2& at, std::string& name) {
  const std::vector<Object*> all = touchables();
  // On false, `at` and `name` are left as they were; the callers then choose a random point
  // themselves.
  if (all.empty()) return false;
  const Object& o = *all[static_cast<size_t>(pick(static_cast<int>(all.size())))];
  name = o.name();
  const Vec3 p = o.position();
  at = {p.x, p.y};
  if (chance(0.4f)) {  // somewhere on it rather than its centre, as a finger lands
    const Rect r = collider_rect(o, *enabled_collider(o));
    // The distribution needs its bounds in order, hence min and max. The clamp is there because a
    // collider can reach past the edge of the screen.
    at = clamp_to_screen(
        {uniform(std::min(r.x0, r.x1), std::max(r.x0, r.x1)), uniform(std::min(r.y0, r.y1), std::max(r.y0, r.y1))});
  }
  return true;
}

Vec2 Monkey::goal(std::string& what) {
  // Six goals in ten are objects, including drawn ones without a collider, and nothing rules out
  // the object being dragged. With no object on screen it falls through to a random point.
  if (chance(0.6f)) {
    std::vector<Object*> drawn;
    for (Object* o : engine_.world().objects()) {
      if (!o->active() || o->destroy_pending() || !(o->sprite || o->tiled || enabled_collider(*o))) continue;
      const Vec3 p = o->position();
      if (on_screen({p.x, p.y})) drawn.push_back(o);
    }
    if (!drawn.empty()) {
      const Object& o = *drawn[static_cast<size_t>(pick(static_cast<int>(drawn.size())))];
      what = in_quotes(o.name());
      const Vec3 p = o.position();
      return {p.x, p.y};
    }
  }
  const Vec2 p = random_point();
  what = point(p);
  return p;
}

// --- input ---

void Monkey::down(int finger, Vec2 w) {
  const Vec3 s = engine_.camera().world_to_screen({w.x, w.y, 0});
  engine_.input().push({PointerEvent::Down, finger, s.x, s.y});
  fingers_[finger] = {true, w};
}

void Monkey::move(int finger, Vec2 w) {
  const Vec3 s = engine_.camera().world_to_screen({w.x, w.y, 0});
  engine_.input().push({PointerEvent::Move, finger, s.x, s.y});
  fingers_[finger].at = w;
}

void Monkey::up(int finger) {
  // Lifts at the last world point, projected through the camera as it is now; if the camera has
  // moved since, the lift lands on another pixel than the last move.
  const Vec2 w = fingers_[finger].at;
  const Vec3 s = engine_.camera().world_to_screen({w.x, w.y, 0});
  engine_.input().push({PointerEvent::Up, finger, s.x, s.y});
  fingers_[finger].held = false;
}

void Monkey::back_key() {
  // Press and release go into separate frames, so one whole frame runs with the key down.
  engine_.input().push_back_key(true);
  if (!frame()) return;
  engine_.input().push_back_key(false);
  frame();
}

void Monkey::release_all() {
  bool any = false;
  for (int f = 0; f < kFingers; ++f) {
    if (!fingers_[f].held) continue;
    up(f);
    any = true;
  }
  // Lifts are only queued by up(), so they need a frame to arrive; with no finger held no time
  // passes.
  if (any) frame();
}

// --- the actions ---

void Monkey::tap_object() {
  Vec2 at;
  std::string name;
  if (!touchable_point(at, name)) return tap_point();
  say("tap " + in_quotes(name) + " at " + point(at));
  down(0, at);
  if (!frame()) return;
  if (chance(0.2f) && !frame()) return;  // a slow finger
  up(0);
  frame();
}

void Monkey::tap_point() {
  const Vec2 at = random_point();
  say("tap at " + point(at));
  down(0, at);
  if (!frame()) return;
  up(0);
  frame();
}

void Monkey::hold() {
  Vec2 at;
  std::string name;
  // A lost chance and a failed search both leave the name empty, so on_object decides the target
  // as well as the wording of the log line.
  const bool on_object = chance(0.7f) && touchable_point(at, name);
  if (!on_object) at = random_point();
  const float seconds = uniform(0.2f, 2.5f);
  say("hold " + (on_object ? in_quotes(name) + " at " : std::string("at ")) + point(at) + " for " + str(seconds) +
      " s");
  down(0, at);
  if (!wait(seconds)) return;
  up(0);
  frame();
}

void Monkey::glide(Vec2 to0, Vec2 to1, bool second, double seconds) {
  const uint64_t n = static_cast<uint64_t>(std::max(1.0, std::ceil(seconds / step_ - 1e-6)));
  // Read once before the loop, because move() overwrites `at` on every frame.
  const Vec2 from0 = fingers_[0].at, from1 = fingers_[1].at;
  bool back_held = false;
  for (uint64_t i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    auto wobble = [&](Vec2 from, Vec2 to) {
      Vec2 p = from + (to - from) * t;
      // The shake is added to the straight line from the start, so it never builds up, and the
      // last frame has none: the finger ends exactly on the goal, or at the screen edge nearest to
      // it. With n = 8, frame 4 lies halfway.
      if (i < n) p = p + Vec2{uniform(-kShake, kShake), uniform(-kShake, kShake)};
      return clamp_to_screen(p);
    };
    if (fingers_[0].held) move(0, wobble(from0, to0));
    if (second && fingers_[1].held) move(1, wobble(from1, to1));
    // A back press is let go on the following frame of the glide, before another one can be
    // rolled.
    if (back_held) {
      engine_.input().push_back_key(false);
      back_held = false;
    } else if (chance(kBackOnTheWay)) {
      say("back key in the middle of the drag");
      engine_.input().push_back_key(true);
      back_held = true;
    }
    if (chance(kNetOnTheWay)) switch_network();
    if (!frame()) return;
  }
  // A press on the very last frame is still down here; its release is queued for the next frame
  // the caller runs.
  if (back_held) engine_.input().push_back_key(false);
}

void Monkey::drag() {
  Vec2 at;
  std::string name;
  const bool on_object = touchable_point(at, name);
  if (!on_object) at = random_point();
  std::string what;
  const Vec2 to = goal(what);
  const float seconds = uniform(0.15f, 1.5f);
  say("drag " + (on_object ? in_quotes(name) + " from " : std::string("from ")) + point(at) + " to " + what + " in " +
      str(seconds) + " s");
  down(0, at);
  if (!frame()) return;
  glide(to, {}, false, seconds);
  // glide() returns nothing, so the end of the run must be asked for here before more input is
  // pushed.
  if (out_of_time()) return;
  // 0 to 3 lets go at once, 4 to 6 lingers, 7 to 9 drags on from where the first glide ended.
  const int then = pick(10);
  if (then >= 4 && then < 7) {  // linger on the goal
    if (!wait(uniform(0.1f, 1.0f))) return;
  } else if (then >= 7) {  // and on somewhere else
    std::string next;
    const Vec2 to2 = goal(next);
    say("... on to " + next);
    glide(to2, {}, false, uniform(0.15f, 1.0f));
    if (out_of_time()) return;
  }
  up(0);
  frame();
}

void Monkey::two_finger_drag() {
  if (!engine_.input().multitouch()) return drag();
  Vec2 a, b;
  std::string na, nb;
  if (!touchable_point(a, na)) {
    a = random_point();
    na = "nothing";
  }
  // The second finger ignores its object three times in ten. Both fingers may pick the same
  // object.
  if (!touchable_point(b, nb) || chance(0.3f)) {
    b = random_point();
    nb = "nothing";
  }
  std::string wa, wb;
  const Vec2 ta = goal(wa), tb = goal(wb);
  const float seconds = uniform(0.2f, 1.5f);
  say("two fingers: " + (na == "nothing" ? point(a) : in_quotes(na)) + " to " + wa + " and " +
      (nb == "nothing" ? point(b) : in_quotes(nb)) + " to " + wb + " in " + str(seconds) + " s");
  down(0, a);
  if (chance(0.7f) && !frame()) return;  // else both land in the same frame
  down(1, b);
  if (!frame()) return;
  glide(ta, tb, true, seconds);
  if (out_of_time()) return;
  // Finger 0 lifts first, finger 1 lifts first, or both lift in the same frame.
  switch (pick(3)) {
    case 0:
      up(0);
      if (!frame()) return;
      up(1);
      break;
    case 1:
      up(1);
      if (!frame()) return;
      up(0);
      break;
    default:
      up(0);
      up(1);
      break;
  }
  frame();
}

void Monkey::palm() {
  if (!engine_.input().multitouch()) return tap_object();
  Vec2 at;
  std::string name;
  if (!touchable_point(at, name)) {
    at = random_point();
    name.clear();
  }
  // Gives 3 to kFingers fingers, here 3 to 5, which keeps f inside fingers_; kFingers must
  // therefore not go below 3.
  const int n = 3 + pick(kFingers - 2);
  const float seconds = uniform(0.1f, 0.8f);
  say("palm: " + std::to_string(n) + " fingers on " + (name.empty() ? point(at) : in_quotes(name)) + " for " +
      str(seconds) + " s");
  for (int f = 0; f < n; ++f) {
    down(f, clamp_to_screen(at + Vec2{uniform(-0.6f, 0.6f), uniform(-0.6f, 0.6f)}));
    if (chance(0.3f) && !frame()) return;  // most land in the same frame
  }
  if (!frame()) return;
  const uint64_t frames_held = static_cast<uint64_t>(std::max(1.0, std::ceil(seconds / step_)));
  for (uint64_t i = 0; i < frames_held; ++i) {
    for (int f = 0; f < n; ++f)
      if (chance(0.5f))
        move(f, clamp_to_screen(fingers_[f].at + Vec2{uniform(-kShake, kShake), uniform(-kShake, kShake)}));
    if (!frame()) return;
  }
  for (int f = n - 1; f >= 0; --f) {
    up(f);
    if (chance(0.5f) && !frame()) return;
  }
  frame();
}

void Monkey::flick() {
  Vec2 at;
  std::string name;
  const bool on_object = touchable_point(at, name);
  if (!on_object) at = random_point();
  const Vec2 to = random_point();
  const int frames_taken = 1 + pick(3);
  say("flick " + (on_object ? in_quotes(name) + " from " : std::string("from ")) + point(at) + " to " + point(to) +
      " in " + std::to_string(frames_taken) + (frames_taken == 1 ? " frame" : " frames"));
  down(0, at);
  if (!frame()) return;
  // The 1e-6 in glide() turns this product back into exactly frames_taken frames. With one frame
  // the finger jumps to the goal in a single move.
  glide(to, {}, false, frames_taken * step_);
  if (out_of_time()) return;
  up(0);
  frame();
}

void Monkey::rapid_taps() {
  Vec2 at;
  std::string name;
  const bool on_object = touchable_point(at, name);
  if (!on_object) at = random_point();
  const int taps = 2 + pick(5);
  say(std::to_string(taps) + " quick taps on " + (on_object ? in_quotes(name) : point(at)));
  for (int i = 0; i < taps; ++i) {
    down(0, at);
    if (chance(0.7f) && !frame()) return;  // else down and up in the same frame
    up(0);
    if (!frame()) return;
  }
}

void Monkey::press_back() {
  const bool twice = chance(0.2f);
  say(twice ? "back key twice" : "back key");
  back_key();
  if (twice) back_key();
}

void Monkey::switch_network() {
  const int now = engine_.app().reachability();
  // Never yields the current state: from 2 it gives 3 % 3 = 0 or 4 % 3 = 1. No frame runs here,
  // because glide() calls this in the middle of its own frame.
  const int next = (now + 1 + pick(2)) % 3;  // one of the other two: none, carrier, local network
  say(std::string("network ") + (next == 0 ? "off" : next == 1 ? "on (carrier)" : "on (local network)"));
  engine_.app().set_reachability(next);
}

void Monkey::network_step() {
  switch_network();
  frame();
}

void Monkey::close_ad() {
  std::string why;
  if (!ads_ || !ads_->close_fullscreen(why)) {
    say("ad close: " + (ads_ ? why : std::string("no ads SDK")));
    // A refused close still costs a frame, so that each action moves the run towards its budget.
    frame();
    return;
  }
  say("ad close");
  frames(2);
}

void Monkey::idle() {
  const float seconds = uniform(0.1f, 3.0f);
  say("idle " + str(seconds) + " s");
  wait(seconds);
}

void Monkey::say(const std::string& what) {
  // The callers have made their random choices before this point, so playing without a listener
  // gives the same run.
  if (!on_step) return;
  char t[32];
  std::snprintf(t, sizeof t, "%.2f s", static_cast<double>(stats_.frames) * step_);
  on_step(std::string(t) + " " + engine_.scene_name() + ": " + what);
}

void Monkey::note_scene() {
  const std::string& s = engine_.scene_name();
  if (std::find(stats_.scenes.begin(), stats_.scenes.end(), s) == stats_.scenes.end()) stats_.scenes.push_back(s);
}

const MonkeyStats& Monkey::run(double seconds) {
  // Counted from the frames already run, so run() can be called again to play on. Zero or negative
  // seconds leave no budget and no action is played.
  budget_ = stats_.frames + static_cast<uint64_t>(std::max(0.0, std::ceil(seconds / step_ - 1e-6)));
  note_scene();
  if (engine_.app().quit_requested()) stats_.quit = true;
  // How often each action is chosen, as weights. Taps and drags dominate, as with a real child;
  // the rest comes often enough that a few game-minutes meet all of it many times.
  struct Action {
    int weight;
    void (Monkey::*play)();
  };
  static constexpr Action kActions[] = {
      {24, &Monkey::tap_object},     {8, &Monkey::tap_point},  {6, &Monkey::hold},       {24, &Monkey::drag},
      {8, &Monkey::two_finger_drag}, {5, &Monkey::rapid_taps}, {5, &Monkey::press_back}, {3, &Monkey::network_step},
      {7, &Monkey::close_ad},        {10, &Monkey::idle},      {3, &Monkey::palm},       {4, &Monkey::flick},
  };
  int total = 0;
  for (const Action& a : kActions) total += a.weight;
  while (!out_of_time()) {
    // r is below the total, so the walk ends inside the table. For r = 30, tap_object takes off 24
    // and the remaining 6 is below 8, so tap_point plays. The weights add up to 107, which gives
    // tap_object 24 in 107.
    int r = pick(total);
    const Action* a = kActions;
    while (r >= a->weight) r -= (a++)->weight;
    ++stats_.steps;
    (this->*(a->play))();
    // Once the run is over no frame would deliver the lifts, so fingers may still be marked held
    // when run() returns.
    if (!out_of_time()) release_all();
  }
  return stats_;
}

}  // namespace eng
