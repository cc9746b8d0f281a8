/*
 * Waits for a quiet spell, then pulses the first usable object of the current step and brings the
 * arrow to it. Steps arrive through sibling_called, which swaps the list of names that candidate
 * searches. Each frame, update either animates a running hint or counts idle time towards the next
 * one. begin saves the scale, arrow position and colour that end puts back, so every way out of a
 * hint goes through end.
 */
#include "components/IdleHint.h"

#include <cmath>
#include <numbers>

#include "components/drag_follow.h"
#include "platform/core/engine.h"

TIDY_REGISTER(IdleHint);

namespace {

constexpr float kSwell = 0.12f;  // the pulse's largest growth, a share of the object's scale
constexpr float kPeriod = 0.8f;  // seconds of one swell and back
constexpr const char* kArrow = "arrow";

std::string trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

bool in_view(const eng::Camera& cam, eng::Vec3 p) {
  const float hw = cam.half_height * cam.aspect;
  // The object's position is tested, not its extent: with half_height 5 and aspect 1.5, x must lie
  // less than 7.5 from the centre.
  return std::abs(p.x - cam.center.x) < hw && std::abs(p.y - cam.center.y) < cam.half_height;
}

// What a finger can use now: something that answers a touch, where the child can reach it.
bool usable(eng::Engine& e, const eng::Object& o) {
  if (!o.active() || o.destroy_pending()) return false;
  // The 3D box wins when both exist, so a disabled box rules the object out even if its 2D box is
  // enabled.
  const eng::Collider* c = o.box() ? o.box() : o.box2d();
  if (!c || !c->enabled) return false;
  if (!in_view(e.camera(), o.position()) || e.tweens().moving(o.id())) return false;
  if (o.button && o.button->enabled) return true;
  if (o.press) return true;
  for (const auto& b : o.behaviours())
    if (b->live() && dynamic_cast<const mech::DragFollow*>(b.get())) return true;
  return false;
}

}  // namespace

// An empty list and nullopt differ: "stop_scale3:" yields an empty list, which clears the hint,
// while an unlisted step yields nullopt and keeps the old names. The first matching entry wins.
std::optional<std::vector<std::string>> IdleHint::names_for(std::string_view step) const {
  for (const std::string& entry : next) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || trim(std::string_view(entry).substr(0, colon)) != step) continue;
    std::vector<std::string> names;
    std::string_view rest = std::string_view(entry).substr(colon + 1);
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      std::string n = trim(rest.substr(0, comma));
      if (!n.empty()) names.push_back(std::move(n));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return names;
  }
  return std::nullopt;
}

void IdleHint::start() {
  for (const std::string& entry : next)
    if (entry.find(':') == std::string::npos)
      engine().log().error("IdleHint on \"" + object().name() + "\": \"" + entry + "\" names no step (step: objects)");
  if (auto names = names_for("start")) current_ = std::move(*names);
  engine().watch_touches(*this);
}

eng::Object* IdleHint::candidate() const {
  for (const std::string& n : current_)
    if (eng::Object* o = engine().find(n); o && usable(engine(), *o)) return o;
  return nullptr;
}

void IdleHint::update() {
  if (showing_) {
    // The target is looked up by id every frame, because it may have been destroyed since the hint
    // began.
    eng::Object* t = engine().world().get(target_);
    if (!t || !usable(engine(), *t)) {
      end();
      return;
    }
    phase_ += engine().delta_time();
    // Squaring the sine keeps the factor at 1 or above: phase 0.2 gives 1.06, 0.4 the peak 1.12,
    // and 0.8 is back at 1.
    const float s = std::sin(std::numbers::pi_v<float> * phase_ / kPeriod);
    const float f = 1 + kSwell * s * s;
    t->set_local_scale({target_scale_.x * f, target_scale_.y * f, target_scale_.z});
    return;
  }
  if (engine().input().pointer_held()) {
    idle_ = 0;
    return;
  }
  idle_ += engine().delta_time();
  // The count keeps growing while nothing is usable, so the hint begins on the first frame a
  // candidate appears.
  if (idle_ < delay) return;
  if (eng::Object* c = candidate()) begin(*c);
}

void IdleHint::begin(eng::Object& target) {
  showing_ = true;
  phase_ = 0;
  target_ = target.id();
  target_scale_ = target.local_scale();
  arrow_moved_ = false;
  eng::Object* a = engine().find(kArrow);
  // The arrow stays put when it is itself the target, since moving it there would be pointless.
  if (a && a->sprite && a != &target && !engine().tweens().moving(a->id())) {
    arrow_moved_ = true;
    arrow_ = a->id();
    arrow_pos_ = a->position();
    arrow_colour_ = a->sprite->color;
    const eng::Vec3 at = target.position();
    a->set_position({at.x, at.y, arrow_pos_.z});
    a->sprite->color = {1, 1, 1, 1};
  }
  engine().log().info("idle hint " + target.name());
}

void IdleHint::end() {
  // Restoring only while showing makes repeated calls harmless; the idle count restarts either
  // way.
  if (showing_) {
    showing_ = false;
    if (eng::Object* t = engine().world().get(target_)) t->set_local_scale(target_scale_);
    if (arrow_moved_) {
      if (eng::Object* a = engine().world().get(arrow_)) {
        a->set_position(arrow_pos_);
        if (a->sprite) a->sprite->color = arrow_colour_;
      }
    }
    arrow_moved_ = false;
  }
  idle_ = 0;
}

void IdleHint::on_disable() { end(); }

void IdleHint::touch_began() { end(); }

void IdleHint::sibling_called(std::string_view method) {
  // The old hint is undone before the names change, even for a step that is not listed.
  end();
  if (auto names = names_for(method)) current_ = std::move(*names);
}
