#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace eng {

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (auto& r : routines_) r.h.destroy();
  routines_.clear();
  calls_.clear();
}

void Scheduler::invoke(uint64_t behaviour, std::string method, double due) {
  calls_.push_back({behaviour, std::move(method), due, ++seq_});
}

// A suspended routine's wait is relative; stamp it with the clock of the moment.
static void arm(WaitState& w, uint64_t frame, double game_time, double real_time) {
  w.after_frame = frame;
  if (w.kind == WaitState::Game) w.until += game_time;
  if (w.kind == WaitState::Real) w.until += real_time;
}

void Scheduler::start(uint64_t behaviour, Routine r, uint64_t frame, double game_time, double real_time) {
  Routine::Handle h = r.release();
  if (!h) return;
  // Runs at once up to its first wait, as a routine does when started.
  h.resume();
  if (h.done()) {
    h.destroy();
    return;
  }
  arm(h.promise().wait, frame, game_time, real_time);
  routines_.push_back({behaviour, h});
}

void Scheduler::cancel(uint64_t behaviour) {
  std::erase_if(calls_, [&](const Call& c) { return c.behaviour == behaviour; });
  for (auto& r : routines_)
    if (r.behaviour == behaviour) r.cancelled = true;
}

bool Scheduler::ready(const WaitState& w, double game_time, double real_time, uint64_t frame) {
  if (frame <= w.after_frame) return false;
  switch (w.kind) {
    case WaitState::Frame:
      return true;
    case WaitState::Game:
      return game_time + 1e-9 >= w.until;
    case WaitState::Real:
      return real_time + 1e-9 >= w.until;
    case WaitState::Until:
      return !w.done || w.done();
  }
  return true;
}

void Scheduler::run(double game_time, double real_time, uint64_t frame) {
  // Delayed calls: due ones in order of due time, then of request.
  std::vector<Call> due;
  for (auto& c : calls_)
    if (c.due <= game_time + 1e-9) due.push_back(c);
  if (!due.empty()) {
    std::erase_if(calls_, [&](const Call& c) { return c.due <= game_time + 1e-9; });
    std::stable_sort(due.begin(), due.end(),
                     [](const Call& a, const Call& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& c : due) {
      Behaviour* b = world_.behaviour(c.behaviour);
      if (!b || !b->live()) continue;  // cancelled with its owner
      if (!b->call(c.method))
        log_.error("delayed call: " + b->class_name() + " on \"" + b->object().name() + "\" has no method \"" +
                   c.method + "\"");
    }
  }

  // Routines: the ones that existed when the phase began.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (routines_[i].cancelled) continue;
    Behaviour* b = world_.behaviour(routines_[i].behaviour);
    if (!b || !b->live()) {
      routines_[i].cancelled = true;
      continue;
    }
    Routine::Handle h = routines_[i].h;
    if (!ready(h.promise().wait, game_time, real_time, frame)) continue;
    h.resume();  // may start routines (appended) or cancel this one (marked)
    if (h.done()) routines_[i].cancelled = true;
    else arm(h.promise().wait, frame, game_time, real_time);
  }
  for (auto& r : routines_)
    if (r.cancelled) r.h.destroy();
  std::erase_if(routines_, [](const Running& r) { return r.cancelled; });
}

}  // namespace eng
