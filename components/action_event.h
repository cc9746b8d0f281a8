// A notification list without arguments, as the drag behaviours raise at the end of their
// pointer-down, drag and release handling (ActionDownEvent, ActionMoveEvent, ActionUpEvent).
//
//   int token = d->ActionUpEvent.add([] { ... });
//   d->ActionUpEvent.remove(token);
#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace mech {

class ActionEvent {
 public:
  // Adds a subscriber; the token removes it again.
  int add(std::function<void()> fn) {
    subs_.push_back({++last_, std::move(fn)});
    return last_;
  }
  // Removes the subscriber of `token`; an unknown token does nothing.
  void remove(int token) {
    std::erase_if(subs_, [token](const Sub& s) { return s.token == token; });
  }
  bool empty() const { return subs_.empty(); }
  // Calls every subscriber in the order they were added (a copy: a subscriber may remove itself).
  void raise() const {
    const std::vector<Sub> now = subs_;
    for (const Sub& s : now) s.fn();
  }

 private:
  struct Sub {
    int token;
    std::function<void()> fn;
  };
  std::vector<Sub> subs_;
  int last_ = 0;
};

}  // namespace mech
