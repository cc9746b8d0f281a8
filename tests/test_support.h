// Helpers for engine tests: a headless engine with a log recorder and hand-fed pointer input.
#pragma once
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace testing_support {

struct Rig {
  std::vector<std::string> lines;  // before the engine: its teardown still logs
  eng::Engine engine;
  explicit Rig(eng::EngineConfig cfg = {TIDY_SOURCE_DIR, "", {TIDY_SOURCE_DIR "/tests/fixtures/scenes"}, 1, true})
      : engine(std::move(cfg)) {
    engine.log().set_stdout(false);
    engine.log().add_sink([this](eng::LogLevel l, const std::string& t) {
      lines.push_back((l == eng::LogLevel::Error ? "error: " : "") + t);
    });
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  // Pointer events at world points, delivered in the next frame.
  void down(eng::Vec2 w, int finger = 0) { push(eng::PointerEvent::Down, w, finger); }
  void move(eng::Vec2 w, int finger = 0) { push(eng::PointerEvent::Move, w, finger); }
  void up(eng::Vec2 w, int finger = 0) { push(eng::PointerEvent::Up, w, finger); }
  // A tap as a finger makes it: down in one frame, up at the same point in the next.
  void tap(eng::Vec2 w) {
    down(w);
    frames(1);
    up(w);
    frames(1);
  }
  // A tap on the named object's position.
  void tap_on(const std::string& name) {
    const eng::Vec3 p = engine.find(name)->position();
    tap({p.x, p.y});
  }
  void push(eng::PointerEvent::Type t, eng::Vec2 w, int finger) {
    const eng::Vec3 s = engine.camera().world_to_screen({w.x, w.y, 0});
    engine.input().push({t, finger, s.x, s.y});
  }
  bool logged(const std::string& line) const {
    for (auto& l : lines)
      if (l == line) return true;
    return false;
  }
  int count(const std::string& line) const {
    int n = 0;
    for (auto& l : lines) n += l == line;
    return n;
  }
};

}  // namespace testing_support
