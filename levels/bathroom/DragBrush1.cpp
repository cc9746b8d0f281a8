/*
 * Turns the press, drag frames and release of a bathroom tool into sounds, arrow, foam and calls
 * of the level script. The object's name picks the tool, and the two sponge flags in GameManager
 * pick the stage; the level script sets those flags and this code only reads them. Progress sits
 * in the tool's own counters, and once a pair of them is finished the script is told to bring the
 * next step.
 */
#include "levels/bathroom/DragBrush1.h"

#include <string>

#include "components/fade.h"
#include "components/feedback.h"
#include "components/place.h"
#include "components/region.h"
#include "components/scene_ops.h"
#include "components/scrub.h"
#include "game/GameManager.h"
#include "platform/core/engine.h"

TIDY_REGISTER(DragBrush1);

namespace {

// The level script's holder; the tool finds it by name each time it calls a step.
constexpr const char* kLevel = "bathroom";

constexpr mech::Region kCommode{-2.06f, 2.11f, -1.71f, 2.11f};
// The puddle and its footprints, up to the arrow's tip over them.
constexpr mech::Region kFloorPatch1{1.42f, 2.53f, -1.79f, -0.52f};
constexpr mech::Region kFloorPatch2{2.96f, 4.06f, -1.19f, -0.42f};
// The rinse regions share the patches' left and lower edges but reach up to 0.71, so the shower
// also works from above the floor.
constexpr mech::Region kRinse1{1.42f, 2.29f, -1.79f, 0.71f};
constexpr mech::Region kRinse2{2.96f, 4.06f, -1.19f, 0.71f};
// A counter going from 1 to 0 in these steps takes about a hundred frames.
constexpr float kStep = 0.01f;

// A tool let go rests at its home in the scene (the showers on their hook, the spray on its
// shelf, the sponge by the commode); for the floor the sponge rests here instead (local to its
// parent, which stands at the world origin).
constexpr eng::Vec2 kSpongeAtFloor{-1.681486f, -2.719271f};

}  // namespace

void DragBrush1::on_press() {
  engine().log().info("mouse down");
  const GameManager& gm = GameManager::Instance(engine());
  const std::string& n = object().name();
  if (n == "spunch" && gm.spunchcamod) {
    mech::play_sound(*this, "click");
    mech::show_arrow(*this);
    // The script moves the arrow to (0.38, 1.67), a point inside kCommode.
    engine().send(kLevel, "camoddustarrow");
  }
  if (n == "spunch" && gm.spunchfloor) {
    mech::play_sound(*this, "click");
    mech::show_arrow(*this);
  }
  if (n == "spraygerm") {
    mech::hide_arrow(*this);
    mech::play_particles(*this, "particalspray");
    mech::play_sound(*this, "spraysound");
  }
}

void DragBrush1::reach_targets() {
  const eng::Vec3 at = object().position();
  const std::string& n = object().name();
  if (n == "spunch") sponge(at);
  else if (n == "floorshower") floor_shower(at);
}

void DragBrush1::sponge(eng::Vec3 at) {
  const GameManager& gm = GameManager::Instance(engine());
  if (gm.spunchcamod && kCommode.contains(at)) {
    mech::keep_playing(*this, "rubsound");
    // No counter test follows: this stage ends when the script's shower step clears spunchcamod.
    mech::lather(*this, cmdbubble, "cmdbubble", kStep);
  }
  if (!gm.spunchfloor) return;
  // The patches do not overlap in x (2.53 is left of 2.96), so a frame works on at most one of
  // them.
  if (mech::scrub(*this, at, {kFloorPatch1, &alpha, "floordust", &alpha1, "bubble"}, kStep)) floor_scrub_test();
  if (mech::scrub(*this, at, {kFloorPatch2, &beta, "floordust2", &beta1, "bubble2"}, kStep)) floor_scrub_test();
}

void DragBrush1::floor_scrub_test() {
  if (!(alpha1 > 1 && beta1 > 1)) return;
  // The script's floorshower step does not take the sponge's drag away, so it goes here; otherwise
  // more scrubbing could call that step again.
  if (eng::Object* s = mech::need(*this, "spunch")) s->remove<DragBrush1>();
  engine().send(kLevel, "floorshower");
  mech::stop_sound(*this, "rubsound");
}

void DragBrush1::floor_shower(eng::Vec3 at) {
  if (!GameManager::Instance(engine()).spunchfloor) return;
  const mech::DirtSpot rinse1[] = {{kRinse1, &gema, "bubble"}};
  if (mech::fade_spots(*this, at, rinse1, kStep)) rinse_test();
  const mech::DirtSpot rinse2[] = {{kRinse2, &gema1, "bubble2"}};
  if (mech::fade_spots(*this, at, rinse2, kStep)) rinse_test();
}

void DragBrush1::rinse_test() {
  // Both start at 1 in the shower's own copy, so rinsing one patch alone does not end the stage.
  if (!(gema <= 0 && gema1 <= 0)) return;
  mech::stop_sound(*this, "showersound");
  engine().send(kLevel, "showeroutside");
}

void DragBrush1::on_release() {
  engine().log().info("enter in mouse up");
  const GameManager& gm = GameManager::Instance(engine());
  const std::string& n = object().name();
  if (n == "spunch" && gm.spunchcamod) {
    mech::stop_sound(*this, "rubsound");
    mech::snap_home(object());
    mech::hide_arrow(*this);
    engine().log().info("spunch camod show mouse up");
  }
  if (n == "spunch" && gm.spunchfloor) {
    // The same point to which the script's shower step moves the sponge; if the two differed, the
    // sponge would change its resting place when let go.
    mech::snap_home(object(), kSpongeAtFloor);
    mech::hide_arrow(*this);
    engine().log().info("floor spunch show mouse up");
  }
  for (const bool flag : {gm.spunchcamod, gm.spunchfloor}) {
    if (n != "shower" || !flag) continue;
    mech::snap_home(object());
    mech::stop_particles(*this, "partical");
    mech::stop_sound(*this, "showersound");
    engine().log().info("shower camod show mouse up");
  }
  if (n == "floorshower" && gm.spunchfloor) {
    mech::snap_home(object());
    mech::stop_particles(*this, "paricals2");
    mech::stop_sound(*this, "showersound");
    engine().log().info("shower camod show mouse up");
  }
  if (n == "spraygerm") {
    mech::show_arrow(*this);
    mech::snap_home(object());
    mech::stop_particles(*this, "particalspray");
    mech::stop_sound(*this, "spraysound");
  }
}
