#include "components/feedback.h"

#include "components/scene_ops.h"

namespace mech {

namespace {
constexpr const char* kPulse = "ScaleBtnEffect";
}

void play_sound(eng::Engine& e, std::string_view name) {
  if (eng::Object* o = need(e, name)) {
    if (o->audio) o->audio->play();
  }
}

void stop_sound(eng::Engine& e, std::string_view name) {
  if (eng::Object* o = need(e, name)) {
    if (o->audio) o->audio->stop();
  }
}

void keep_playing(eng::Engine& e, std::string_view name) {
  if (eng::Object* o = need(e, name)) {
    if (o->audio && !o->audio->is_playing()) o->audio->play();
  }
}

void play_particles(eng::Engine& e, std::string_view name) {
  if (eng::Object* o = need(e, name)) {
    if (o->emitter) o->emitter->play();
  }
}

void keep_particles(eng::Engine& e, std::string_view name) {
  if (eng::Object* o = need(e, name)) {
    if (o->emitter && !o->emitter->is_playing()) o->emitter->play();
  }
}

void stop_particles(eng::Engine& e, std::string_view name) {
  if (eng::Object* o = need(e, name)) {
    if (o->emitter) o->emitter->stop();
  }
}

void celebrate(eng::Engine& e, std::string_view sound, std::string_view stars) {
  play_particles(e, stars);
  play_sound(e, sound);
}

void pulse(eng::Engine& e, std::string_view name) {
  if (eng::Object* o = need(e, name)) {
    if (eng::Behaviour* b = e.attach(*o, kPulse)) b->set_enabled(true);
  }
}

void stop_pulse(eng::Engine& e, std::string_view name) {
  if (eng::Object* o = need(e, name)) {
    if (eng::Behaviour* b = o->get_behaviour(kPulse)) b->set_enabled(false);
    e.tweens().pause(*o);
  }
}

void calm(eng::Engine& e, std::string_view name) {
  if (eng::Object* o = need(e, name)) {
    for (const auto& b : o->behaviours())
      if (b->class_name() == kPulse) b->set_enabled(false);
    // A scale request with other values ends the pulse's looping one.
    e.tweens().scale_to(*o, {{"x", 1}, {"y", 1}, {"time", 0.2}, {"easetype", "easeOutQuad"}});
  }
}

}  // namespace mech
