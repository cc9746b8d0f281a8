// The second tween facility, with chained settings, used by the promotion popup:
//
//   engine.chain().local_move_x(panel, 0.0f, 0.5f).set_ease(Ease::OutBack).set_delay(0.1f)
//       .set_real_time().on_complete([this] { shown(); });
//
// A tween whose object is gone ends silently; callbacks run on the main thread after the final
// value is applied.
#pragma once
#include <functional>
#include <memory>

#include "platform/core/ease.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace eng {

class World;

class ChainTween {
 public:
  virtual ~ChainTween() = default;
  virtual ChainTween& set_delay(float seconds) = 0;
  virtual ChainTween& set_ease(Ease e) = 0;
  // Advance in real time instead of game time (runs while the time scale is 0).
  virtual ChainTween& set_real_time(bool on = true) = 0;
  virtual ChainTween& on_complete(std::function<void()> fn) = 0;
};

class ChainTweens {
 public:
  explicit ChainTweens(World& world);
  ~ChainTweens();
  ChainTween& local_move(Object& o, Vec3 to, float duration);
  ChainTween& local_move_x(Object& o, float x, float duration);
  // Ends every tween of the object without callbacks.
  void cancel(ObjectId o);
  void update(float game_dt, float real_dt);
  size_t count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
