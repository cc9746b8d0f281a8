// IdleHint: when the child has done nothing for a while, show what to use next.
//
// It sits on a room's script object beside the level script. The room declares in its scene
// data, for each of its steps, what the child must use once that step has run:
//
//   {"class": "IdleHint", "fields": {"next": [
//       "start: bedsheet",
//       "Cosmetics_drag: perfum, cream, lotion, lipstick, eyeliner, shampo, gel",
//       "stop_scale3:"]}}
//
// A step is a method of the script called by name (a tween completion, a delayed call, a
// button's message, a drag tool's call); "start" stands for the room before its first step. A
// step that names nothing leaves nothing to show (the room is busy); a step not listed keeps
// what the previous one said. Of the objects a step names, the hint shows the first that the
// child can use now: active, with an enabled collider, in view, not moving, and with an enabled
// button, a press binding or a drag tool. So a list may name a whole task's items in order,
// and the hint goes to those still waiting.
//
// How it shows, after `delay` seconds (4) without a step and without a finger down:
//   - the object pulses: its scale swells by up to 12 % and back, every 0.8 s (the object's
//     own scale is put back when the hint ends);
//   - the arrow ("arrow") comes to it, its tip on the object's position, and is shown, unless
//     the arrow is on its way somewhere (a move running or waiting): then it stays where it is.
//     When the hint ends the arrow goes back where it stood, with the colour it had.
// The log says "idle hint NAME" when it begins. It ends at the first touch anywhere (before
// whatever the finger touches hears it), at the next step, or when the object can no longer be
// used; then the wait begins again.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

class IdleHint : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "IdleHint";
  static void reflect(eng::Reflect<IdleHint>& r) {
    r.field("next", &IdleHint::next);
    r.field("delay", &IdleHint::delay);
  }

  std::vector<std::string> next;  // "step: object, object, ..."
  float delay = 4;                // seconds without progress before the hint shows

  void start() override;
  void update() override;
  void on_disable() override;
  void touch_began() override;
  void sibling_called(std::string_view method) override;

  // The object the hint would show now, if any (tests).
  eng::Object* candidate() const;
  bool showing() const { return showing_; }

 private:
  void begin(eng::Object& target);
  void end();
  std::optional<std::vector<std::string>> names_for(std::string_view step) const;

  std::vector<std::string> current_;  // what the last listed step asks for
  float idle_ = 0;
  bool showing_ = false;
  float phase_ = 0;
  eng::ObjectId target_{};
  eng::Vec3 target_scale_{};
  bool arrow_moved_ = false;
  eng::ObjectId arrow_{};
  eng::Vec3 arrow_pos_{};
  eng::Color arrow_colour_{};
  eng::Vec3 arrow_placed_{};  // where the hint put it
};
