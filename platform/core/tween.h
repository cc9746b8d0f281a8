// The tween facility: animates scene objects from argument tables with literal keys and calls
// back by method name when a request completes.
//
//   engine.tweens().move_to(*find("title"), {{"x", -2.29}, {"y", 0.9347249}, {"time", 1},
//       {"delay", 0.2}, {"easetype", "easeOutBounce"}, {"oncomplete", "btn"},
//       {"oncompletetarget", &object()}});
//
// Rules (each one is tested in tests/tween_test.cpp):
// - Keys are read case-insensitively: "x", "y", "z", "position", "amount", "time", "speed",
//   "delay", "easetype", "looptype", "oncomplete", "oncompletetarget". Numbers may be int,
//   double or float; they are used as 32-bit floats.
// - Defaults: time 1 s, delay 0, ease easeOutExpo, loop none. Move targets are world positions;
//   an axis not given keeps its current value (read when the request starts, after its delay).
// - "speed" (beside or instead of "time") wins: duration = distance / speed. A zero duration
//   completes at once.
// - pingPong runs to the target and back without end; loop jumps back to the start and repeats.
//   A cycle of zero length does not spin within a frame.
// - A rotate target about z more than 180 degrees from the start angle is first brought one
//   full turn nearer (z only).
// - When a request starts on an object that already carries a running or paused request of the
//   same kind, the older one ends if any argument differs; if all are equal the new one is
//   dropped.
// - pause freezes every request of the object that exists at that moment, delays included;
//   resume continues them.
// - On completion (once, after the final value is applied; never for a looping, ended,
//   dropped or paused request) "oncomplete" is called by name on "oncompletetarget".
// - A request whose object is gone ends silently. Requests advance in game time, once a frame,
//   and only while their object is active.
// - shake rotation shakes by "x"/"y"/"z" (or "amount") degrees, fading out, and ends at the start
//   angle after its time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/ease.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {

class World;
class Log;

using TweenValue = std::variant<int, double, float, const char*, std::string, Vec3, Object*>;
struct TweenArg {
  std::string key;
  TweenValue value;
};
using TweenArgs = std::vector<TweenArg>;

enum class TweenKind { Move, Scale, Rotate, ShakeRotation };
enum class LoopType { None, Loop, PingPong };

class Tweens {
 public:
  // `complete` is called with the target object and the method name of "oncomplete".
  using CompleteFn = std::function<void(ObjectId target, const std::string& method)>;
  Tweens(World& world, Log& log, CompleteFn complete);
  ~Tweens();

  void move_to(Object& o, const TweenArgs& args);
  // A move that brings a tool in only until the child takes it: on the first update in which
  // a finger holds the object (see set_taken), the move ends where the object stands and its
  // completion is called at once, as on arrival. Otherwise a move like move_to.
  void bring_in(Object& o, const TweenArgs& args);
  void set_taken(std::function<bool(const Object&)> taken);
  // Whether the object has a move that is running or waiting out its delay (not paused).
  bool moving(ObjectId o) const;
  void scale_to(Object& o, const TweenArgs& args);
  void rotate_to(Object& o, const TweenArgs& args);
  void shake_rotation(Object& o, const TweenArgs& args);
  void pause(Object& o);
  void resume(Object& o);
  // Ends every request of the object (its scene is unloading, or it is destroyed).
  void stop(ObjectId o);

  // Advances every request by dt seconds of game time and makes the completion calls.
  void update(float dt);
  size_t count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
