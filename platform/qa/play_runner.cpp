/*
 * Carries out a play script against the engine, command by command, and stops at the first failure
 * with a message that names the script file and line. run() passes each command to execute(),
 * which pushes input, runs frames or compares the engine's state, while fail() and expect() record
 * the outcome. A log sink gathers lines into lines_, and cursor_ marks the first line after the
 * last match, so log expectations follow the order of the log. px_, py_ and held_ carry the one
 * pointer from a press to later moves and its release.
 */
#include "platform/qa/play_runner.h"

#include <cmath>
#include <cstdio>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"

namespace eng {
namespace {

// A number as `print` writes it: printf's %g, with -0 written as 0.
std::string g(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v == 0 ? 0.0 : static_cast<double>(v));
  return buf;
}

std::string quote(const std::string& s) { return "\"" + s + "\""; }

std::string point(float x, float y) {
  std::string s = "(";  // appended piece by piece: GCC 12 warns falsely on "(" + std::string at -O3
  s += str(x);
  s += ", ";
  s += str(y);
  s += ")";
  return s;
}

// The first object of that name, active ones first (find's choice), then inactive ones.
Object* any_named(Engine& engine, const std::string& name) {
  if (Object* o = engine.find(name)) return o;
  for (Object* o : engine.world().objects())
    if (o->name() == name && !o->destroy_pending()) return o;
  return nullptr;
}

constexpr size_t kRecentLines = 5;
// Frames a scene load may take before `scene` gives up: ten seconds' worth, at least 60.
constexpr double kSceneLoadSeconds = 10;

}  // namespace

PlayRunner::PlayRunner(Engine& engine, PlayScript script, double step, PlayAds* ads)
    : engine_(engine), script_(std::move(script)), step_(step), ads_(ads) {
  run_frame = [this] { engine_.frame(step_); };
  print_line = [](const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  };
  // The sink holds `this` and is removed in the destructor, so the engine must outlive the runner.
  // Lines logged between construction and run() are kept too and can be matched.
  sink_ = engine_.log().add_sink([this](LogLevel level, const std::string& text) { lines_.push_back({level, text}); });
}

PlayRunner::~PlayRunner() { engine_.log().remove_sink(sink_); }

PlayOutcome PlayRunner::run() {
  // Only the outcome starts afresh; the log lines, the cursor and the pointer state carry over
  // from an earlier run().
  outcome_ = PlayOutcome{};
  for (const PlayCommand& c : script_.commands) {
    if (!execute(c)) return outcome_;
    ++outcome_.commands;
  }
  outcome_.passed = true;
  return outcome_;
}

// Always returns false, so a command can end with `return fail(...)`.
bool PlayRunner::fail(const PlayCommand& c, const std::string& what) {
  outcome_.passed = false;
  outcome_.failure = script_.file + ":" + std::to_string(c.line) + ": " + what;
  return false;
}

// Callers build `got` before the check is made, so its expression must be valid even when the
// expectation holds.
bool PlayRunner::expect(const PlayCommand& c, bool held, const std::string& expected, const std::string& got) {
  if (!held) return fail(c, "expected " + expected + ", got " + got);
  ++outcome_.expects;
  return true;
}

uint64_t PlayRunner::frames_for(double seconds) const {
  // Rounds up, so 0.25 s at a step of 0.02 is 12.5 and takes 13 frames. The 1e-6 keeps a quotient
  // such as 5.0000001 at 5 frames instead of 6. Zero or negative time gives 0 frames.
  const double n = std::ceil(seconds / step_ - 1e-6);
  return n > 0 ? static_cast<uint64_t>(n) : 0;
}

// Guards the commands that need the game alive. Expectations and prints do not ask, so a script
// can still check the state after a quit.
bool PlayRunner::running(const PlayCommand& c) {
  if (!engine_.app().quit_requested()) return true;
  return fail(c, std::string(play_op_name(c.op)) + ": the game has quit; no more frames run");
}

void PlayRunner::step(uint64_t n) {
  // A quit ends the loop without a failure; the next command that calls running() reports it. A
  // script whose last command makes the game quit therefore passes.
  for (uint64_t i = 0; i < n && !engine_.app().quit_requested(); ++i) {
    run_frame();
    ++outcome_.frames;
  }
}

bool PlayRunner::frames(const PlayCommand& c, uint64_t n) {
  // Asked before running(), so a wait of no frames passes even after a quit.
  if (n == 0) return true;
  if (!running(c)) return false;
  step(n);
  return true;
}

void PlayRunner::push_pointer(int type, float x, float y) {
  // Scripts speak in world units, the input queue in screen points. The event waits for the next
  // frame, so each caller runs one after it.
  const Vec3 s = engine_.camera().world_to_screen({x, y, 0});
  PointerEvent e;
  e.type = static_cast<PointerEvent::Type>(type);
  e.finger = 0;
  e.x = s.x;
  e.y = s.y;
  engine_.input().push(e);
  // Kept in world units, as the start of the next move and the place of the release.
  px_ = x;
  py_ = y;
  held_ = type != PointerEvent::Up;
}

// On null the failure is already recorded, so the caller only returns false.
Object* PlayRunner::find_active(const PlayCommand& c, const char* what) {
  Object* o = engine_.find(c.text);
  if (!o) {
    const Object* any = any_named(engine_, c.text);
    fail(c, std::string(what) + ": no active object named " + quote(c.text) +
                (any ? " (there is one, but it is inactive)" : ""));
  }
  return o;
}

std::string PlayRunner::recent_lines() const {
  const size_t since = lines_.size() - cursor_;
  if (since == 0) return cursor_ == 0 ? "no log line at all" : "no log line since the previous match";
  std::string s = std::to_string(since) + (since == 1 ? " line" : " lines") + " since the previous match";
  // Shows the tail only. With 12 lines and the cursor at 4 there are 8 since the match, and `from`
  // is 7: "8 lines since the previous match, the last 5: ...". With five or fewer, `from` equals
  // the cursor and all are listed.
  const size_t from = lines_.size() - std::min(since, kRecentLines);
  s += from == cursor_ ? ": " : ", the last " + std::to_string(lines_.size() - from) + ": ";
  for (size_t i = from; i < lines_.size(); ++i) {
    if (i > from) s += " | ";
    s += (lines_[i].level == LogLevel::Error ? "error " : "") + quote(lines_[i].text);
  }
  return s;
}

std::string PlayRunner::describe(const Object& o) {
  const Vec3 p = o.position(), r = o.euler(), s = o.local_scale();
  Color col{};
  int order = 0;
  // The first of sprite, tiled and text supplies colour and order; an object with none of them
  // prints the defaults.
  if (o.sprite) {
    col = o.sprite->color;
    order = o.sprite->order;
  } else if (o.tiled) {
    col = o.tiled->color;
    order = o.tiled->order;
  } else if (o.text) {
    col = o.text->color;
    order = o.text->order;
  }
  std::string behaviours;
  for (const auto& b : o.behaviours()) {
    if (b->removed()) continue;
    behaviours += (behaviours.empty() ? "" : ",") + b->class_name();
  }
  if (behaviours.empty()) behaviours = "-";
  // "-" means there is no such component, "0" that it is there but not playing, "1" that it plays.
  auto state = [](bool present, bool playing) { return present ? (playing ? "1" : "0") : "-"; };
  std::string line = "print " + o.name();
  line += " pos " + g(p.x) + " " + g(p.y) + " " + g(p.z);
  line += " rot " + g(r.x) + " " + g(r.y) + " " + g(r.z);
  line += " scale " + g(s.x) + " " + g(s.y) + " " + g(s.z);
  line += " colour " + g(col.r) + " " + g(col.g) + " " + g(col.b) + " " + g(col.a);
  line += " order " + std::to_string(order);
  line += std::string(" active ") + (o.active() ? "1" : "0");
  line += " behaviours " + behaviours;
  line += std::string(" emitter ") + state(o.emitter != nullptr, o.emitter && o.emitter->is_playing());
  line += std::string(" audio ") + state(o.audio != nullptr, o.audio && o.audio->is_playing());
  return line;
}

bool PlayRunner::run_scene(const PlayCommand& c) {
  if (!running(c)) return false;
  // Marks the log before the load starts, so an older failure is not taken for this one. cursor_
  // is left alone, so the script can still expect lines logged during the load.
  const size_t log_mark = lines_.size();
  engine_.load_scene(c.text);
  held_ = false;  // a scene load lets go of every pointer
  // At a step of 0.02 this is 500 frames; at 0.25 ten seconds would be only 40, so the minimum of
  // 60 applies.
  const uint64_t bound = std::max<uint64_t>(60, frames_for(kSceneLoadSeconds));
  uint64_t n = 0;
  while (engine_.scene_load_pending() && n < bound && !engine_.app().quit_requested()) {
    run_frame();
    ++outcome_.frames;
    ++n;
  }
  // A load that fails at the end of a frame leaves the old scene and says so on the log.
  for (size_t i = log_mark; i < lines_.size(); ++i) {
    // Checked before the scene name: a failed load leaves the old scene in place, and the name
    // check would blame the game for loading something else.
    if (lines_[i].level == LogLevel::Error && lines_[i].text.rfind("scene load failed", 0) == 0)
      return fail(c, "scene: " + quote(c.text) + " did not load: " + lines_[i].text);
  }
  if (engine_.scene_load_pending())
    return fail(c, "scene: " + quote(c.text) + " was still not loaded after " + std::to_string(n) + " frames");
  if (engine_.app().quit_requested()) return fail(c, "scene: the game quit before " + quote(c.text) + " loaded");
  if (engine_.scene_name() != c.text)
    return fail(c, "scene: asked for " + quote(c.text) + ", but the game loaded " + quote(engine_.scene_name()) +
                       " in the same frame");
  step(1);  // the scene's first frame
  return true;
}

void PlayRunner::move_steps(const PlayCommand& c) {
  // At least one frame, so a move in zero seconds still reaches its target.
  const uint64_t n = std::max<uint64_t>(1, frames_for(c.seconds));
  // Copied first, because push_pointer() overwrites px_ and py_ on each step.
  const float x0 = px_, y0 = py_;
  for (uint64_t i = 1; i <= n && !engine_.app().quit_requested(); ++i) {
    const float t = static_cast<float>(static_cast<double>(i) / static_cast<double>(n));
    // From x = 1 to 3 in 4 frames gives 1.5, 2, 2.5 and 3. The last step takes the target itself,
    // so rounding cannot leave the pointer beside it.
    const float x = i == n ? c.x : x0 + (c.x - x0) * t;
    const float y = i == n ? c.y : y0 + (c.y - y0) * t;
    push_pointer(PointerEvent::Move, x, y);
    run_frame();
    ++outcome_.frames;
  }
}

bool PlayRunner::execute(const PlayCommand& c) {
  switch (c.op) {
    case PlayOp::Scene:
      return run_scene(c);
    case PlayOp::Wait:
      return frames(c, frames_for(c.seconds));
    case PlayOp::Frames:
      return frames(c, static_cast<uint64_t>(c.number));

    case PlayOp::Tap:
    case PlayOp::Press:
    case PlayOp::Drag:
    case PlayOp::PressAt: {
      const char* what = play_op_name(c.op);
      if (held_) return fail(c, std::string(what) + ": a pointer is already held (release first)");
      float x = c.x, y = c.y;
      // The object's position is read once, before the press. A tap lifts at that same point even
      // if the object moves away during the first frame.
      if (c.op != PlayOp::PressAt) {
        const Object* o = find_active(c, what);
        if (!o) return false;
        const Vec3 p = o->position();
        x = p.x;
        y = p.y;
      }
      if (!running(c)) return false;
      push_pointer(PointerEvent::Down, x, y);
      step(1);
      if (c.op == PlayOp::Tap) {
        push_pointer(PointerEvent::Up, x, y);
        step(1);
      }
      // The pointer stays down after a drag, as after a press; the script lets go with release.
      if (c.op == PlayOp::Drag) move_steps(c);
      return true;
    }
    case PlayOp::Move:
      if (!held_) return fail(c, "move: no pointer is held (press first)");
      if (!running(c)) return false;
      move_steps(c);
      return true;
    case PlayOp::Release:
      if (!held_) return fail(c, "release: no pointer is held");
      if (!running(c)) return false;
      push_pointer(PointerEvent::Up, px_, py_);
      step(1);
      return true;

    case PlayOp::KeyBack:
      if (!running(c)) return false;
      // Down and up get a frame each, so the game runs one frame with the key held.
      engine_.input().push_back_key(true);
      step(1);
      engine_.input().push_back_key(false);
      step(1);
      return true;

    case PlayOp::Online:
      engine_.app().set_reachability(c.on ? 2 : 0);
      return true;
    case PlayOp::Focus:
      // Inverted, because losing focus is what sets the background pause. No frame runs here or
      // for online, so the script needs a later command to let time pass.
      engine_.pause().set(PauseReason::Background, !c.on);
      return true;

    case PlayOp::AdClose: {
      if (!ads_) return fail(c, "ad close: no ads SDK in this build");
      std::string why;
      if (!running(c)) return false;
      if (!ads_->close_fullscreen(why)) return fail(c, "ad close: " + why);
      step(2);
      return true;
    }

    case PlayOp::ExpectLog: {
      // The whole text must be equal. Lines passed over on the way are gone for later
      // expectations: after A, B, C, expecting C and then A fails.
      for (size_t i = cursor_; i < lines_.size(); ++i) {
        if (lines_[i].text != c.text) continue;
        cursor_ = i + 1;
        ++outcome_.expects;
        return true;
      }
      std::string got = recent_lines();
      // Tells a line that came too early from one that never came, which points to the order of
      // the script's expectations.
      for (size_t i = 0; i < cursor_; ++i) {
        if (lines_[i].text == c.text) {
          got += " (that line came before the previous match, as log line " + std::to_string(i + 1) + ")";
          break;
        }
      }
      return fail(c, "expected log " + quote(c.text) + ", got " + got);
    }
    case PlayOp::ExpectNoLog: {
      // Looks only past the previous match and leaves the cursor where it is, so what it covers
      // depends on the last matched line.
      for (size_t i = cursor_; i < lines_.size(); ++i) {
        if (lines_[i].text == c.text)
          return fail(c, "expected no log " + quote(c.text) + " since the previous match, got it as log line " +
                             std::to_string(i + 1) + " (" + std::to_string(i - cursor_ + 1) +
                             " after the previous match)");
      }
      ++outcome_.expects;
      return true;
    }
    case PlayOp::ExpectPref: {
      const int v = engine_.prefs().get_int(c.text);
      return expect(c, v == c.number, "pref " + c.text + " " + std::to_string(c.number),
                    std::to_string(v) + (engine_.prefs().has(c.text) ? "" : " (never written)"));
    }
    case PlayOp::ExpectScene: {
      std::string got = quote(engine_.scene_name());
      // A pending load fails the expectation even when the name matches, since the current scene
      // is about to be replaced.
      if (engine_.scene_load_pending()) got += " (a load is pending)";
      return expect(c, engine_.scene_name() == c.text && !engine_.scene_load_pending(), "scene " + quote(c.text), got);
    }
    case PlayOp::ExpectBanner: {
      if (!ads_) return fail(c, "expect ad banner: no ads SDK in this build");
      const std::optional<bool> shown = ads_->banner_shown();
      // No banner at all counts as hidden; only the failure text tells the two apart.
      const bool is_shown = shown.value_or(false);
      return expect(c, is_shown == c.on, std::string("ad banner ") + (c.on ? "shown" : "hidden"),
                    !shown   ? "no banner"
                    : *shown ? "shown"
                             : "hidden");
    }
    case PlayOp::ExpectAt: {
      const std::string expected = quote(c.text) + " at " + point(c.x, c.y) + " within " + str(c.tolerance);
      const Object* o = engine_.find(c.text);
      if (!o)
        return expect(c, false, expected,
                      any_named(engine_, c.text) ? "only an inactive object of that name" : "no object of that name");
      const Vec3 p = o->position();
      // A square around the point, edges included, and not a distance: within 0.5, an offset of
      // 0.4 on both axes passes although it is 0.57 away. Depth is ignored.
      const bool near = std::fabs(p.x - c.x) <= c.tolerance && std::fabs(p.y - c.y) <= c.tolerance;
      return expect(c, near, expected, point(p.x, p.y));
    }
    case PlayOp::ExpectActive: {
      const Object* o = engine_.find(c.text);
      // The last argument is shown only when nothing active was found, so it need not describe a
      // success.
      return expect(c, o != nullptr, quote(c.text) + " active",
                    any_named(engine_, c.text) ? "only an inactive object of that name" : "no object of that name");
    }
    case PlayOp::ExpectInactive: {
      const Object* o = engine_.find(c.text);
      const int n = engine_.world().count_active(c.text);
      // The text is built even when the expectation holds and `o` is null, hence the test before
      // its position is read.
      return expect(c, o == nullptr, quote(c.text) + " not found active",
                    o ? std::to_string(n) + " active, the first at " + point(o->position().x, o->position().y) : "");
    }
    case PlayOp::ExpectCount: {
      const int n = engine_.world().count_active(c.text);
      return expect(c, n == c.number, std::to_string(c.number) + " active " + quote(c.text), std::to_string(n));
    }
    case PlayOp::Print: {
      // Inactive objects can be printed too, unlike in tap or drag, which need an active one.
      const Object* o = any_named(engine_, c.text);
      if (!o) return fail(c, "print: no object named " + quote(c.text));
      print_line(describe(*o));
      return true;
    }
    case PlayOp::Screenshot: {
      Backend* b = engine_.backend();
      if (!b) return fail(c, "screenshot: no back end to draw with");
      std::string why;
      if (!b->screenshot(engine_, c.text, why)) return fail(c, "screenshot " + c.text + ": " + why);
      return true;
    }
    case PlayOp::SetPref:
      engine_.prefs().set_int(c.text, c.number);
      return true;
  }
  // Reached only by an op without a case above; each case returns by itself.
  return fail(c, "unhandled command");
}

}  // namespace eng
