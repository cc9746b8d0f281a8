/*
 * Turns an object name into a sound, particle, arrow or pulse action at the moment of the call.
 * Sound and particle calls go through audio_of() or emitter_of(), which log a missing object or
 * part and return null, so the caller does nothing. The pulse calls share one behaviour class,
 * kPulse, and the object's tweens: pulse() enables the behaviour, while stop_pulse() and calm()
 * disable it and then deal with the tween it may have left running.
 */
#include "components/feedback.h"

#include "components/scene_ops.h"

namespace mech {

namespace {

constexpr const char* kPulse = "ScaleBtnEffect";

eng::AudioSource* audio_of(const eng::Behaviour& by, std::string_view name) {
  eng::Object* o = need(by, name);
  // need() has already logged a missing object, so this reports only one that exists without
  // audio.
  if (o && !o->audio) complain(by, name, "has no audio source");
  return o ? o->audio.get() : nullptr;
}

eng::ParticleEmitter* emitter_of(const eng::Behaviour& by, std::string_view name) {
  eng::Object* o = need(by, name);
  if (o && !o->emitter) complain(by, name, "has no particle emitter");
  return o ? o->emitter.get() : nullptr;
}

}  // namespace

void play_sound(const eng::Behaviour& by, std::string_view name) {
  if (eng::AudioSource* a = audio_of(by, name)) a->play();
}

void stop_sound(const eng::Behaviour& by, std::string_view name) {
  if (eng::AudioSource* a = audio_of(by, name)) a->stop();
}

void keep_playing(const eng::Behaviour& by, std::string_view name) {
  if (eng::AudioSource* a = audio_of(by, name); a && !a->is_playing()) a->play();
}

void play_particles(const eng::Behaviour& by, std::string_view name) {
  if (eng::ParticleEmitter* p = emitter_of(by, name)) p->play();
}

void keep_particles(const eng::Behaviour& by, std::string_view name) {
  if (eng::ParticleEmitter* p = emitter_of(by, name); p && !p->is_playing()) p->play();
}

void stop_particles(const eng::Behaviour& by, std::string_view name) {
  if (eng::ParticleEmitter* p = emitter_of(by, name)) p->stop();
}

void celebrate(const eng::Behaviour& by, std::string_view sound, std::string_view stars) {
  // Each call does its own lookup, so when the emitter is missing the sound still plays.
  play_particles(by, stars);
  play_sound(by, sound);
}

void show_arrow(const eng::Behaviour& by, bool shown) { set_white(by, "arrow", shown ? 1.0f : 0.0f); }

void hide_arrow(const eng::Behaviour& by) { show_arrow(by, false); }

void pulse(const eng::Behaviour& by, std::string_view name) {
  if (eng::Object* o = need(by, name)) {
    if (eng::Behaviour* b = by.engine().attach(*o, kPulse)) b->set_enabled(true);
  }
}

void stop_pulse(const eng::Behaviour& by, std::string_view name) {
  if (eng::Object* o = need(by, name)) {
    // The pause that follows does not depend on this test: tweens stop even when no kPulse is
    // attached.
    if (eng::Behaviour* b = o->get_behaviour(kPulse)) b->set_enabled(false);
    by.engine().tweens().pause(*o);
  }
}

// The return to scale 1 takes 0.2 s, so the object is still changing size when this returns.
void calm(const eng::Behaviour& by, std::string_view name) {
  if (eng::Object* o = need(by, name)) {
    for (const auto& b : o->behaviours())
      if (b->class_name() == kPulse) b->set_enabled(false);
    // A scale request with other values ends the pulse's looping one.
    by.engine().tweens().scale_to(*o, {{"x", 1}, {"y", 1}, {"time", 0.2}, {"easetype", "easeOutQuad"}});
  }
}

}  // namespace mech
