// Pointer and keys as the game sees them. The back end (or a play script) pushes raw events;
// the engine's input phase turns them into pointer callbacks, button taps and press bindings.
#pragma once
#include <vector>

#include "platform/core/math.h"

namespace eng {

struct PointerEvent {
  enum Type { Down, Move, Up } type = Down;
  int finger = 0;      // 0 is the mouse or the first touch
  float x = 0, y = 0;  // screen pixels, y down
};

class Input {
 public:
  // --- back end side: events of the coming frame ---
  void push(const PointerEvent& e) { queued_.push_back(e); }
  void push_back_key(bool down) { (down ? back_down_q_ : back_up_q_) = true; }

  // --- game side ---
  // Screen position of the pointer whose callback runs now, else of the first held finger,
  // else where the pointer was last seen.
  Vec3 pointer_screen() const { return {pointer_.x, pointer_.y, 0}; }
  bool pointer_held() const { return held_; }
  // True in exactly one frame per press (Escape, Android back).
  bool back_down() const { return back_down_; }
  bool back_up() const { return back_up_; }
  void set_multitouch(bool on) { multitouch_ = on; }
  bool multitouch() const { return multitouch_; }
  void set_cursor_visible(bool on) { cursor_visible_ = on; }
  bool cursor_visible() const { return cursor_visible_; }

  // --- engine side ---
  // Moves the queued events into this frame.
  std::vector<PointerEvent> begin_frame() {
    back_down_ = back_down_q_;
    back_up_ = back_up_q_;
    back_down_q_ = back_up_q_ = false;
    std::vector<PointerEvent> out;
    out.swap(queued_);
    return out;
  }
  void set_pointer(Vec2 p, bool held) {
    pointer_ = p;
    held_ = held;
  }
  // This frame's back-key press was taken by a back handler: the game does not see it.
  void take_back() { back_down_ = false; }

 private:
  std::vector<PointerEvent> queued_;
  bool back_down_q_ = false, back_up_q_ = false;
  bool back_down_ = false, back_up_ = false;
  bool multitouch_ = true;
  bool cursor_visible_ = true;
  Vec2 pointer_{};
  bool held_ = false;
};

}  // namespace eng
