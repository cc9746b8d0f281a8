// Routines: C++20 coroutines that wait in game time, real time, one frame, or until something
// is done. A behaviour starts one with start_routine(); the engine resumes it between frames in
// the "delayed calls and routines" phase. Disabling or removing the behaviour ends its routines.
//
//   eng::Routine blink() {
//     for (;;) { sprite_alpha(0); co_await eng::wait_seconds(rand()); ... }
//   }
#pragma once
#include <functional>
#include <utility>

#include "platform/core/coroutine_compat.h"

namespace eng {

struct WaitState {
  enum Kind { Frame, Game, Real, Until } kind = Frame;
  double until = 0;            // game or real time to resume at
  uint64_t after_frame = 0;    // never resume in the frame that suspended
  std::function<bool()> done;  // Until
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { throw; }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_{};
};

// The awaitables. The scheduler fills in the frame and time when the routine suspends.
struct WaitAwaitable {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(state); }
  void await_resume() const noexcept {}
};

inline WaitAwaitable next_frame() { return {{WaitState::Frame, 0, 0, {}}}; }
// Seconds of game time (scaled); 0 resumes in the next frame.
inline WaitAwaitable wait_seconds(double s) { return {{WaitState::Game, s, 0, {}}}; }
// Seconds of real time, whatever the time scale.
inline WaitAwaitable wait_real(double s) { return {{WaitState::Real, s, 0, {}}}; }
// Until done() is true, tested once per frame (a web request, say).
inline WaitAwaitable wait_until(std::function<bool()> done) { return {{WaitState::Until, 0, 0, std::move(done)}}; }

}  // namespace eng
