#include "platform/core/tween.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace eng {

namespace {

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

const char* kind_name(TweenKind k) {
  switch (k) {
    case TweenKind::Move:
      return "move_to";
    case TweenKind::Scale:
      return "scale_to";
    case TweenKind::Rotate:
      return "rotate_to";
    case TweenKind::ShakeRotation:
      return "shake_rotation";
  }
  return "tween";
}

std::optional<float> number(const TweenValue& v) {
  if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
  if (auto* d = std::get_if<double>(&v)) return static_cast<float>(*d);
  if (auto* f = std::get_if<float>(&v)) return *f;
  return std::nullopt;
}

std::optional<std::string_view> text(const TweenValue& v) {
  if (auto* c = std::get_if<const char*>(&v)) return *c ? std::string_view(*c) : std::string_view();
  if (auto* s = std::get_if<std::string>(&v)) return std::string_view(*s);
  return std::nullopt;
}

std::optional<LoopType> loop_from_name(std::string_view name) {
  const std::string l = lower(name);
  if (l == "none") return LoopType::None;
  if (l == "loop") return LoopType::Loop;
  if (l == "pingpong") return LoopType::PingPong;
  return std::nullopt;
}

float& axis(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float axis(const Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

uint64_t object_key(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.gen; }

// splitmix64: a tiny deterministic generator, seeded per request.
uint64_t next_random(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [-1, 1].
float signed_unit(uint64_t& state) {
  return static_cast<float>(next_random(state) >> 40) / static_cast<float>(1ull << 23) - 1.0f;
}

}  // namespace

struct Tweens::Impl {
  // An argument as given, key lower-cased and numbers as floats: two requests are equal when
  // these lists are.
  using Norm = std::variant<float, std::string, Vec3, ObjectId, Ease, LoopType>;
  struct NormArg {
    std::string key;
    Norm value;
    friend bool operator==(const NormArg&, const NormArg&) = default;
  };

  // What is needed only when a request starts or completes, kept apart so the update walks
  // small records.
  struct Cold {
    std::vector<NormArg> args;
    ObjectId complete_target;
    std::string complete_method;
  };

  struct Request {
    uint64_t seq = 0;
    ObjectId obj;
    TweenKind kind = TweenKind::Move;
    Ease ease = Ease::OutExpo;
    LoopType loop = LoopType::None;
    std::array<bool, 3> given{};
    bool has_speed = false, started = false, paused = false, dead = false, forward = true;
    bool until_taken = false;  // a move that hands its object over to a finger that takes it
    float time = 1, speed = 0, delay = 0, elapsed = 0, duration = 0;
    Vec3 goal{};  // the target (amplitude for shake) on the given axes
    Vec3 from{}, to{};
    uint64_t rng = 0;
    std::unique_ptr<Cold> cold;
  };

  struct Completion {
    ObjectId target;
    std::string method;
  };

  // Per object with live requests: how many, and the started request of each kind.
  struct Carried {
    uint32_t live = 0;
    std::array<uint64_t, 4> started{};
  };

  World& world;
  Log& log;
  CompleteFn complete;
  std::vector<Request> requests;  // in submission order, so sorted by seq
  std::unordered_map<uint64_t, Carried> carried;
  std::vector<Completion> completions, calling;
  uint64_t next_seq = 0;
  size_t died = 0;  // retired but still in `requests`

  Impl(World& w, Log& l, CompleteFn c) : world(w), log(l), complete(std::move(c)) {}

  std::function<bool(const Object&)> taken;
  void submit(Object& o, TweenKind kind, const TweenArgs& args, bool until_taken = false);
  void parse(Request& r, Object& o, const TweenArgs& args);
  Vec3 current(const Object& o, TweenKind kind) const;
  void write(Object& o, const Request& r, Vec3 v) const;
  Request* find(uint64_t seq);
  void retire(Request& r);
  bool start(Request& r, Object& o);
  void advance(Request& r, Object& o, float step);
  void finish(Request& r, Object& o);
  static Vec3 landing(const Request& r);
  void compact() {
    if (died == 0) return;
    std::erase_if(requests, [](const Request& r) { return r.dead; });
    died = 0;
  }
};

void Tweens::Impl::parse(Request& r, Object& o, const TweenArgs& args) {
  auto bad = [&](const std::string& key, const char* why) {
    log.error(std::string(kind_name(r.kind)) + " on \"" + o.name() + "\": " + why + " \"" + key + "\", ignored");
  };
  auto keep = [&](std::string key, Norm v) {
    // A key given twice: the last one counts.
    std::erase_if(r.cold->args, [&](const NormArg& a) { return a.key == key; });
    r.cold->args.push_back({std::move(key), std::move(v)});
  };
  for (const TweenArg& a : args) {
    std::string key = lower(a.key);
    const auto num = number(a.value);
    const auto str = text(a.value);
    if (key == "x" || key == "y" || key == "z") {
      if (!num) {
        bad(key, "value of the wrong type for");
        continue;
      }
      const int i = key[0] - 'x';
      r.given[i] = true;
      axis(r.goal, i) = *num;
      keep(std::move(key), *num);
    } else if (key == "position" || key == "amount") {
      const Vec3* v = std::get_if<Vec3>(&a.value);
      if (!v) {
        bad(key, "value of the wrong type for");
        continue;
      }
      r.given = {true, true, true};
      r.goal = *v;
      keep(std::move(key), *v);
    } else if (key == "time" || key == "delay") {
      if (!num) {
        bad(key, "value of the wrong type for");
        continue;
      }
      (key == "time" ? r.time : r.delay) = std::max(0.0f, *num);
      keep(std::move(key), *num);
    } else if (key == "speed") {
      if (!num) {
        bad(key, "value of the wrong type for");
        continue;
      }
      if (!(*num > 0)) {
        bad(key, "a speed above 0 is needed for");
        continue;
      }
      r.speed = *num;
      r.has_speed = true;
      keep(std::move(key), *num);
    } else if (key == "easetype") {
      if (!str) {
        bad(key, "value of the wrong type for");
        continue;
      }
      const auto e = ease_from_name(*str);
      if (!e)
        log.error(std::string(kind_name(r.kind)) + " on \"" + o.name() + "\": unknown ease \"" + std::string(*str) +
                  "\", using easeOutExpo");
      r.ease = e.value_or(Ease::OutExpo);
      keep(std::move(key), r.ease);
    } else if (key == "looptype") {
      if (!str) {
        bad(key, "value of the wrong type for");
        continue;
      }
      const auto l = loop_from_name(*str);
      if (!l)
        log.error(std::string(kind_name(r.kind)) + " on \"" + o.name() + "\": unknown loop type \"" +
                  std::string(*str) + "\", using none");
      r.loop = l.value_or(LoopType::None);
      keep(std::move(key), r.loop);
    } else if (key == "oncomplete") {
      if (!str) {
        bad(key, "value of the wrong type for");
        continue;
      }
      r.cold->complete_method = std::string(*str);
      keep(std::move(key), r.cold->complete_method);
    } else if (key == "oncompletetarget") {
      Object* const* t = std::get_if<Object*>(&a.value);
      if (!t) {
        bad(key, "value of the wrong type for");
        continue;
      }
      r.cold->complete_target = *t ? (*t)->id() : ObjectId{};
      keep(std::move(key), r.cold->complete_target);
    } else {
      bad(a.key, "unknown key");
    }
  }
  std::sort(r.cold->args.begin(), r.cold->args.end(), [](const NormArg& a, const NormArg& b) { return a.key < b.key; });
}

void Tweens::Impl::submit(Object& o, TweenKind kind, const TweenArgs& args, bool until_taken) {
  Request r;
  r.until_taken = until_taken;
  r.seq = ++next_seq;
  r.obj = o.id();
  r.kind = kind;
  r.rng = r.seq * 0x2545F4914F6CDD1Dull;
  r.cold = std::make_unique<Cold>();
  parse(r, o, args);
  ++carried[object_key(r.obj)].live;
  requests.push_back(std::move(r));
}

Vec3 Tweens::Impl::current(const Object& o, TweenKind kind) const {
  switch (kind) {
    case TweenKind::Move:
      return o.position();
    case TweenKind::Scale:
      return o.local_scale();
    case TweenKind::Rotate:
    case TweenKind::ShakeRotation:
      return o.euler();
  }
  return {};
}

// Writes the given axes; the others keep whatever the object has now.
void Tweens::Impl::write(Object& o, const Request& r, Vec3 v) const {
  Vec3 now = r.given[0] && r.given[1] && r.given[2] ? v : current(o, r.kind);
  for (int i = 0; i < 3; ++i)
    if (r.given[i]) axis(now, i) = axis(v, i);
  switch (r.kind) {
    case TweenKind::Move:
      o.set_position(now);
      break;
    case TweenKind::Scale:
      o.set_local_scale(now);
      break;
    case TweenKind::Rotate:
    case TweenKind::ShakeRotation:
      o.set_euler(now);
      break;
  }
}

Tweens::Impl::Request* Tweens::Impl::find(uint64_t seq) {
  auto it =
      std::lower_bound(requests.begin(), requests.end(), seq, [](const Request& r, uint64_t s) { return r.seq < s; });
  return it != requests.end() && it->seq == seq ? &*it : nullptr;
}

// Ends the request's bookkeeping; the vector drops it at the next compaction.
void Tweens::Impl::retire(Request& r) {
  if (r.dead) return;
  r.dead = true;
  ++died;
  auto it = carried.find(object_key(r.obj));
  if (it == carried.end()) return;
  auto& slot = it->second.started[static_cast<int>(r.kind)];
  if (slot == r.seq) slot = 0;
  if (--it->second.live == 0) carried.erase(it);
}

// Reads the start values and applies the same-kind rule; false when the request was dropped.
bool Tweens::Impl::start(Request& r, Object& o) {
  Carried& c = carried[object_key(r.obj)];
  uint64_t& slot = c.started[static_cast<int>(r.kind)];
  if (slot != 0) {
    if (Request* old = find(slot); old && !old->dead) {
      if (old->cold->args == r.cold->args) {
        retire(r);
        return false;
      }
      retire(*old);
    }
  }
  slot = r.seq;
  r.started = true;
  r.from = current(o, r.kind);
  if (r.kind == TweenKind::ShakeRotation) {
    r.to = r.from;
  } else {
    r.to = r.from;
    for (int i = 0; i < 3; ++i)
      if (r.given[i]) axis(r.to, i) = axis(r.goal, i);
    // Turn about z the short way when the target is more than half a turn off, by one turn only.
    if (r.kind == TweenKind::Rotate && r.given[2]) {
      if (r.to.z - r.from.z > 180) r.to.z -= 360;
      else if (r.to.z - r.from.z < -180) r.to.z += 360;
    }
  }
  r.duration = r.time;
  if (r.has_speed) {
    const Vec3 span = r.kind == TweenKind::ShakeRotation ? r.goal : r.to - r.from;
    Vec3 d{};
    for (int i = 0; i < 3; ++i)
      if (r.given[i]) axis(d, i) = axis(span, i);
    r.duration = d.length() / r.speed;
  }
  return true;
}

// Where a finished cycle leaves the object: punch (and shake, whose `to` is its start) come back.
Vec3 Tweens::Impl::landing(const Request& r) { return r.ease == Ease::Punch ? r.from : r.to; }

void Tweens::Impl::finish(Request& r, Object& o) {
  write(o, r, landing(r));
  Cold& c = *r.cold;
  if (!c.complete_method.empty() && c.complete_target)
    completions.push_back({c.complete_target, std::move(c.complete_method)});
  retire(r);
}

void Tweens::Impl::advance(Request& r, Object& o, float step) {
  if (r.duration <= 0) {
    // A zero-length cycle: done at once, or one cycle per frame when looping.
    if (r.loop == LoopType::None) return finish(r, o);
    if (r.loop == LoopType::PingPong) {
      write(o, r, r.forward ? landing(r) : r.from);
      r.forward = !r.forward;
    } else {
      write(o, r, landing(r));
    }
    return;
  }
  r.elapsed += step;
  if (r.elapsed >= r.duration) {
    if (r.loop == LoopType::None) return finish(r, o);
    // At most one cycle a frame, so a tiny cycle cannot spin: a frame longer than two cycles
    // stops at the turn.
    r.elapsed -= r.duration;
    if (r.elapsed >= r.duration) r.elapsed = 0;
    if (r.loop == LoopType::PingPong) r.forward = !r.forward;
  }
  const float t = std::clamp(r.elapsed / r.duration, 0.0f, 1.0f);
  const float u = r.forward ? t : 1 - t;  // the way back retraces the curve
  Vec3 v;
  if (r.kind == TweenKind::ShakeRotation) {
    const float fade = 1 - u;
    for (int i = 0; i < 3; ++i) axis(v, i) = axis(r.from, i) + axis(r.goal, i) * fade * signed_unit(r.rng);
  } else if (u >= 1 && r.ease != Ease::Punch) {
    v = r.to;
  } else {
    // One curve value for all axes: ease(e, s, e, u) is s + (e - s) * ease(e, 0, 1, u).
    const float f = ease(r.ease, 0, 1, u);
    v = r.from + (r.to - r.from) * f;
  }
  write(o, r, v);
}

Tweens::Tweens(World& world, Log& log, CompleteFn complete)
    : impl_(std::make_unique<Impl>(world, log, std::move(complete))) {}

Tweens::~Tweens() = default;

void Tweens::move_to(Object& o, const TweenArgs& args) { impl_->submit(o, TweenKind::Move, args); }
void Tweens::bring_in(Object& o, const TweenArgs& args) { impl_->submit(o, TweenKind::Move, args, true); }
void Tweens::set_taken(std::function<bool(const Object&)> taken) { impl_->taken = std::move(taken); }

bool Tweens::moving(ObjectId o) const {
  if (!impl_->carried.contains(object_key(o))) return false;
  for (const auto& r : impl_->requests)
    if (r.obj == o && !r.dead && !r.paused && r.kind == TweenKind::Move) return true;
  return false;
}
void Tweens::scale_to(Object& o, const TweenArgs& args) { impl_->submit(o, TweenKind::Scale, args); }
void Tweens::rotate_to(Object& o, const TweenArgs& args) { impl_->submit(o, TweenKind::Rotate, args); }
void Tweens::shake_rotation(Object& o, const TweenArgs& args) { impl_->submit(o, TweenKind::ShakeRotation, args); }

void Tweens::pause(Object& o) {
  if (!impl_->carried.contains(object_key(o.id()))) return;
  for (auto& r : impl_->requests)
    if (r.obj == o.id()) r.paused = true;
}

void Tweens::resume(Object& o) {
  if (!impl_->carried.contains(object_key(o.id()))) return;
  for (auto& r : impl_->requests)
    if (r.obj == o.id()) r.paused = false;
}

void Tweens::stop(ObjectId o) {
  if (!impl_->carried.contains(object_key(o))) return;
  for (auto& r : impl_->requests)
    if (r.obj == o) impl_->retire(r);
  impl_->compact();
}

void Tweens::update(float dt) {
  Impl& m = *impl_;
  const size_t n = m.requests.size();
  for (size_t i = 0; i < n; ++i) {
    Impl::Request& r = m.requests[i];
    if (r.dead) continue;
    Object* o = m.world.get(r.obj);
    if (!o || o->destroy_pending()) {
      m.retire(r);
      continue;
    }
    if (r.paused || !o->active()) continue;
    if (r.until_taken && m.taken && m.taken(*o)) {
      // Taken on its way: the finger has it now. The move ends where the object stands, and
      // the step that waits for its arrival runs, since it has arrived in the child's hand.
      Impl::Cold& c = *r.cold;
      if (!c.complete_method.empty() && c.complete_target)
        m.completions.push_back({c.complete_target, std::move(c.complete_method)});
      m.retire(r);
      continue;
    }
    float step = dt;
    if (!r.started) {
      r.delay -= step;
      if (r.delay > 0) continue;
      step = -r.delay;  // the part of this frame after the delay ran out
      if (!m.start(r, *o)) continue;
    }
    m.advance(r, *o, step);
  }
  m.compact();

  // Calls last, in submission order: they may submit, stop or destroy freely.
  std::swap(m.completions, m.calling);
  for (auto& c : m.calling)
    if (m.complete && m.world.get(c.target)) m.complete(c.target, c.method);
  m.calling.clear();
}

size_t Tweens::count() const { return impl_->requests.size(); }

}  // namespace eng
