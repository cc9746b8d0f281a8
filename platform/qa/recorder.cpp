#include "platform/qa/recorder.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/camera.h"
#include "platform/core/engine.h"

namespace eng {

// --- the writer ---

std::string PlayScriptWriter::quote(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

void PlayScriptWriter::emit(const std::string& line, uint64_t cost) {
  // The first command of an input frame that starts after its frame: that input comes late.
  if (frame_ && *frame_ < cursor_) {
    ++counts_.late;
    counts_.most_late = std::max(counts_.most_late, cursor_ - *frame_);
  }
  frame_.reset();
  out_(line + "\n");
  ++counts_.commands;
  cursor_ += cost;
}

void PlayScriptWriter::idle_to(uint64_t n) {
  if (n > cursor_) emit("frames " + std::to_string(n - cursor_), n - cursor_);
}

void PlayScriptWriter::add(uint64_t n, const RecordedFrame& f) {
  if (finished_ || f.empty()) return;
  idle_to(n);
  frame_ = n;
  // Between frames first: they happened before this frame's input was read. A scene load runs
  // frames, so what else came between frames came before it.
  if (f.online) emit(std::string("online ") + (*f.online ? "on" : "off"), 0);
  if (f.focus) emit(std::string("focus ") + (*f.focus ? "on" : "off"), 0);
  for (const auto& [key, value] : f.prefs) emit("set-pref " + quote(key) + " " + std::to_string(value), 0);
  if (f.scene) {
    emit("scene " + quote(*f.scene), 2);  // the load's frame and the scene's first frame
    held_ = false;                        // the runner lets go of its pointer at a load
  }

  // The first finger: a press, the last move of a run of moves, a release (see the header for
  // a move in the frame of a release).
  std::optional<Vec2> moved;
  for (const RecordedFrame::Pointer& p : f.pointers) {
    if (p.finger != 0) {
      ++counts_.other_fingers;
      continue;
    }
    switch (p.type) {
      case PointerEvent::Down:
        if (held_) break;  // the game ignores a second press of a held finger too
        emit("press-at " + str(p.at.x) + " " + str(p.at.y), 1);
        held_ = true;
        break;
      case PointerEvent::Move:
        if (held_) moved = p.at;
        break;
      case PointerEvent::Up:
        if (!held_) break;
        moved.reset();
        emit("release", 1);
        held_ = false;
        break;
    }
  }
  if (moved) emit("move " + str(moved->x) + " " + str(moved->y) + " 0", 1);
  if (f.back) emit("key back", 2);
  frame_.reset();  // input that the game ignores anyway is not late
}

void PlayScriptWriter::ran(uint64_t n) {
  if (!finished_ && n + 1 >= cursor_ + kIdleChunk) emit("frames " + std::to_string(kIdleChunk), kIdleChunk);
}

void PlayScriptWriter::finish(uint64_t frames) {
  if (finished_) return;
  idle_to(frames);
  finished_ = true;
  auto count = [](uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  out_("# end of the session: " + count(frames, "frame", "frames") + "\n");
  if (counts_.other_fingers)
    out_("# not written: " + count(counts_.other_fingers, "event", "events") +
         " of a second finger (a play script has one pointer)\n");
  if (counts_.late)
    out_("# " + count(counts_.late, "input frame replays", "input frames replay") + " late, by " +
         count(counts_.most_late, "frame", "frames") + " at most (the frame before was still busy)\n");
}

// --- exact points ---

namespace {

// The float near `w` that `to_screen` maps exactly onto `s`, else `w`.
template <class F>
float exact_axis(float w, float s, F to_screen) {
  if (to_screen(w) == s) return w;
  float lo = w, hi = w;
  for (int i = 0; i < 64; ++i) {
    lo = std::nextafter(lo, -std::numeric_limits<float>::infinity());
    hi = std::nextafter(hi, std::numeric_limits<float>::infinity());
    if (to_screen(lo) == s) return lo;
    if (to_screen(hi) == s) return hi;
  }
  return w;
}

}  // namespace

Vec2 exact_world_point(const Camera& cam, Vec2 screen) {
  const Vec3 w = cam.screen_to_world({screen.x, screen.y, 0});
  const float x = exact_axis(w.x, screen.x, [&](float v) { return cam.world_to_screen({v, 0, 0}).x; });
  const float y = exact_axis(w.y, screen.y, [&](float v) { return cam.world_to_screen({0, v, 0}).y; });
  return {x, y};
}

// --- the recording back end ---

SessionRecorder::SessionRecorder(Backend& inner, Engine& engine)
    : inner_(inner), writer_([this](const std::string& text) { write(text); }) {
  snapshot(engine);
}

SessionRecorder::~SessionRecorder() { finish(); }

bool SessionRecorder::open(const std::string& path, const std::vector<std::string>& header, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write the recording " + path + ": " + std::strerror(errno);
    return false;
  }
  for (const std::string& line : header) write("# " + line + "\n");
  std::fflush(file_);
  return true;
}

void SessionRecorder::write(const std::string& text) {
  if (!file_) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  dirty_ = true;
}

void SessionRecorder::finish() {
  if (!file_) return;
  writer_.finish(frame_);
  std::fclose(file_);
  file_ = nullptr;
}

void SessionRecorder::snapshot(Engine& engine) {
  reach_ = engine.app().reachability();
  paused_ = engine.paused();
  prefs_ = engine.prefs().values();
}

void SessionRecorder::poll(Engine& engine) {
  inner_.poll(engine);  // the window's events, and the screen size for the camera
  Input& in = engine.input();
  // Read this frame's queue and put it back as it was; the engine takes it next.
  const std::vector<PointerEvent> events = in.begin_frame();
  const bool back_down = in.back_down(), back_up = in.back_up();
  for (const PointerEvent& e : events) in.push(e);
  if (back_down) in.push_back_key(true);
  if (back_up) in.push_back_key(false);

  cur_ = {};
  scene_asked_ = engine.scene_load_pending();  // between frames: only a script asks then
  if (engine.app().reachability() != reach_) cur_.online = engine.app().reachability() != 0;
  if (engine.paused() != paused_) cur_.focus = !engine.paused();
  for (const auto& [key, value] : engine.prefs().values()) {
    auto it = prefs_.find(key);
    if (it == prefs_.end() || it->second != value) cur_.prefs.emplace_back(key, value);
  }
  for (const PointerEvent& e : events)
    cur_.pointers.push_back({e.type, e.finger, exact_world_point(engine.camera(), {e.x, e.y})});
  cur_.back = back_down;
}

void SessionRecorder::present(Engine& engine) {
  inner_.present(engine);
  if (scene_asked_) cur_.scene = engine.scene_name();
  writer_.add(frame_, cur_);
  writer_.ran(frame_);
  ++frame_;
  snapshot(engine);
  if (dirty_ && file_) {
    std::fflush(file_);
    dirty_ = false;
  }
}

bool SessionRecorder::screenshot(Engine& engine, const std::string& path, std::string& error) {
  return inner_.screenshot(engine, path, error);
}

}  // namespace eng
