// Particle emitters: a small deterministic simulation in game time; the renderer draws what
// particles() holds.
#include <algorithm>
#include <cmath>

#include "platform/core/parts.h"
#include "platform/core/random.h"

namespace eng {

void ParticleEmitter::play() {
  playing_ = true;
  emitting_ = true;
  elapsed_ = 0;
  carry_ = 0;
  pending_ += burst;
}

void ParticleEmitter::stop() {
  emitting_ = false;
  playing_ = false;
}

bool ParticleEmitter::is_playing() const { return playing_; }

void ParticleEmitter::simulate(float dt, Vec3 origin, Random& rng) {
  // Age and move the live ones.
  for (Particle& p : particles_) {
    p.age += dt;
    p.vel.y -= gravity * dt;
    p.pos.x += p.vel.x * dt;
    p.pos.y += p.vel.y * dt;
    p.angle += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

  if (emitting_) {
    elapsed_ += dt;
    carry_ += rate * dt;
    const int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    pending_ += n;
    if (!loop && elapsed_ >= duration) emitting_ = false;
  }
  constexpr size_t kMaxParticles = 500;
  for (; pending_ > 0; --pending_) {
    if (particles_.size() >= kMaxParticles) continue;
    const float dir = (direction + (rng.value() - 0.5f) * spread) * kDegToRad;
    const float sp = speed * (0.5f + 0.5f * rng.value());
    Particle p;
    p.pos = origin;
    p.vel = {std::cos(dir) * sp, std::sin(dir) * sp};
    p.life = lifetime * (0.7f + 0.3f * rng.value());
    p.size = size * (0.7f + 0.6f * rng.value());
    p.spin = (rng.value() - 0.5f) * 360;
    particles_.push_back(p);
  }
  pending_ = 0;
  // A finished, non-looping emission stops playing once its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace eng
