#include "platform/core/chain_tween.h"

#include <algorithm>
#include <vector>

#include "platform/core/world.h"

namespace eng {

namespace {

// One local-position tween. The ease defaults to OutQuad, a soft stop that suits panels
// sliding in.
class LocalMove final : public ChainTween {
 public:
  LocalMove(ObjectId o, Vec3 target, bool x_only, float seconds)
      : obj(o), to(target), only_x(x_only), duration(std::max(0.0f, seconds)) {}

  ChainTween& set_delay(float seconds) override {
    delay = std::max(0.0f, seconds);
    return *this;
  }
  ChainTween& set_ease(Ease e) override {
    ease_ = e;
    return *this;
  }
  ChainTween& set_real_time(bool on) override {
    real_time = on;
    return *this;
  }
  ChainTween& on_complete(std::function<void()> fn) override {
    done = std::move(fn);
    return *this;
  }

  // Advances by the clock's step; true when the final value was applied this step.
  bool advance(Object& o, float step) {
    if (!started) {
      delay -= step;
      if (delay > 0) return false;
      step = -delay;  // the part of the step after the delay ran out
      started = true;
      from = o.local_position();
    }
    elapsed += step;
    const bool last = elapsed >= duration;
    const float t = last ? 1.0f : elapsed / duration;
    Vec3 p = o.local_position();
    p.x = ease(ease_, from.x, to.x, t);
    if (!only_x) {
      p.y = ease(ease_, from.y, to.y, t);
      p.z = ease(ease_, from.z, to.z, t);
    }
    o.set_local_position(p);
    return last;
  }

  ObjectId obj;
  Vec3 to;
  bool only_x;
  float duration;
  float delay = 0;
  Ease ease_ = Ease::OutQuad;
  bool real_time = false;
  std::function<void()> done;
  bool started = false, dead = false;
  float elapsed = 0;
  Vec3 from{};
};

}  // namespace

struct ChainTweens::Impl {
  World& world;
  // unique_ptrs keep each tween at one address while the vector grows.
  std::vector<std::unique_ptr<LocalMove>> tweens;
  // Finished or cancelled last frame: freed at the next update, so a reference handed out
  // stays valid to the end of the frame it ended in.
  std::vector<std::unique_ptr<LocalMove>> ended;
  std::vector<LocalMove*> finished;
  size_t live = 0;

  explicit Impl(World& w) : world(w) {}

  ChainTween& add(Object& o, Vec3 to, bool only_x, float duration) {
    tweens.push_back(std::make_unique<LocalMove>(o.id(), to, only_x, duration));
    ++live;
    return *tweens.back();
  }
  void end(LocalMove& t) {
    if (t.dead) return;
    t.dead = true;
    --live;
  }
};

ChainTweens::ChainTweens(World& world) : impl_(std::make_unique<Impl>(world)) {}
ChainTweens::~ChainTweens() = default;

ChainTween& ChainTweens::local_move(Object& o, Vec3 to, float duration) { return impl_->add(o, to, false, duration); }

ChainTween& ChainTweens::local_move_x(Object& o, float x, float duration) {
  return impl_->add(o, {x, 0, 0}, true, duration);
}

void ChainTweens::cancel(ObjectId o) {
  for (auto& t : impl_->tweens)
    if (t->obj == o) impl_->end(*t);
}

void ChainTweens::update(float game_dt, float real_dt) {
  Impl& m = *impl_;
  m.ended.clear();
  // Tweens added by callbacks below wait for the next update.
  const size_t n = m.tweens.size();
  for (size_t i = 0; i < n; ++i) {
    LocalMove& t = *m.tweens[i];
    if (t.dead) continue;
    Object* o = m.world.get(t.obj);
    if (!o || o->destroy_pending()) {
      m.end(t);
      continue;
    }
    if (!o->active()) continue;
    if (t.advance(*o, t.real_time ? real_dt : game_dt)) {
      m.end(t);
      m.finished.push_back(&t);
    }
  }
  for (auto& t : m.tweens)
    if (t->dead) m.ended.push_back(std::move(t));
  std::erase(m.tweens, nullptr);

  // Callbacks may add or cancel tweens; the finished ones stay alive in `ended` meanwhile.
  for (size_t i = 0; i < m.finished.size(); ++i)
    if (m.finished[i]->done) m.finished[i]->done();
  m.finished.clear();
}

size_t ChainTweens::count() const { return impl_->live; }

}  // namespace eng
