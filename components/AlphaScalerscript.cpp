/*
 * Each stay fades the sprite first and tests for the end in the same call; the contact's tag then
 * picks the message for the bathroom script, and both endings share the clean-up at the bottom.
 */
#include "components/AlphaScalerscript.h"

#include "components/feedback.h"
#include "components/scene_ops.h"
#include "components/scrub.h"
#include "game/GameManager.h"
#include "platform/core/engine.h"

TIDY_REGISTER(AlphaScalerscript);

namespace {

constexpr const char* kLevel = "bathroom";
constexpr const char* kSponge = "spunch";
constexpr const char* kSpongeDrag = "DragBrush1";
constexpr float kRubStep = 0.004f;

}  // namespace

void AlphaScalerscript::start() {
  engine().log().info("start main count ki value" + eng::str(count));
  alpha = 1.0f;
  count = 0.0f;
}

void AlphaScalerscript::trigger_stay(const eng::Contact& c) {
  if (done) return;
  const std::string& tag = c.tag();
  if (tag == Tag) mech::rub_fade(object(), alpha, kRubStep);
  // Exactly 0 does not count as finished, and a NaN `alpha` returns here too.
  if (!(alpha < 0)) return;
  if (tag == "alpha") {
    done = true;
    engine().send(kLevel, "dust");
    alpha = 1.0f;
  } else if (tag == "bubble") {
    done = true;
    GameManager::Instance(engine()).spunchcamod = false;
    engine().log().info("call for dirt function" + eng::str(alpha));
    engine().send(kLevel, "shower");
    mech::stop_particles(*this, "partical");
  } else {
    // Any other tag leaves `done` unset and the box in place, so a later contact can still finish.
    return;
  }
  object().remove_box();
  if (eng::Object* sponge = mech::need(*this, kSponge)) sponge->remove_behaviour(kSpongeDrag);
}

void AlphaScalerscript::trigger_exit(const eng::Contact&) { mech::stop_sound(*this, "rubsound"); }
