/*
 * Builds the tween requests of a level step. Each public function packs its own target values into
 * an argument list and passes request() a small lambda naming the tween call; request() finds the
 * object, adds the time, ease and completion keys common to all, and submits the result. When the
 * object is not found nothing is submitted, so `then` is not called and a chain of steps that
 * relies on it goes no further.
 */
#include "components/motion.h"

#include "components/scene_ops.h"
#include "platform/core/engine.h"

namespace mech {

namespace {

// Adds the keys every request of a step carries and submits it through `submit`.
template <class Submit>
void request(eng::Behaviour& level, std::string_view name, eng::TweenArgs args, float time, const char* then,
             Submit submit) {
  eng::Object* o = need(level, name);
  if (!o) return;
  // `args` was taken by value, so these additions do not reach the caller's list.
  args.push_back({"time", time});
  args.push_back({"easetype", "easeInBounce"});
  if (then) {
    args.push_back({"oncomplete", then});
    // Completion is addressed to the level's own object, not the one being tweened, so `then` must
    // name a step found there.
    args.push_back({"oncompletetarget", &level.object()});
  }
  submit(level.engine().tweens(), *o, args);
}

}  // namespace

void glide(eng::Behaviour& level, std::string_view name, eng::Vec2 to, float time, const char* then) {
  request(level, name, {{"x", to.x}, {"y", to.y}}, time, then,
          [](eng::Tweens& t, eng::Object& o, const eng::TweenArgs& a) { t.move_to(o, a); });
}

void turn(eng::Behaviour& level, std::string_view name, float z, float time, const char* then) {
  request(level, name, {{"z", z}}, time, then,
          [](eng::Tweens& t, eng::Object& o, const eng::TweenArgs& a) { t.rotate_to(o, a); });
}

void turn(eng::Behaviour& level, std::string_view name, eng::Vec3 angles, float time, const char* then) {
  request(level, name, {{"x", angles.x}, {"y", angles.y}, {"z", angles.z}}, time, then,
          [](eng::Tweens& t, eng::Object& o, const eng::TweenArgs& a) { t.rotate_to(o, a); });
}

void grow(eng::Behaviour& level, std::string_view name, eng::Vec2 to, const char* then) {
  request(level, name, {{"x", to.x}, {"y", to.y}}, 1, then,
          [](eng::Tweens& t, eng::Object& o, const eng::TweenArgs& a) { t.scale_to(o, a); });
}

void shake(eng::Behaviour& level, std::string_view name, eng::Vec2 amount, float time, const char* then) {
  request(level, name, {{"x", amount.x}, {"y", amount.y}}, time, then,
          [](eng::Tweens& t, eng::Object& o, const eng::TweenArgs& a) { t.shake_rotation(o, a); });
}

}  // namespace mech
