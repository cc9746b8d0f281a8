#include "levels/bathroom/bathroom.h"

#include <string>

#include "components/feedback.h"
#include "components/scene_ops.h"
#include "game/GameManager.h"
#include "game/rooms.h"
#include "levels/bathroom/DragBrush1.h"
#include "monetisation/MobAdsNetwork.h"
#include "platform/core/engine.h"

TIDY_REGISTER(bathroom);

using mech::attach;
using mech::need;

void bathroom::reflect(eng::Reflect<bathroom>& r) {
  r.method("showcmd", &bathroom::showcmd);
  r.method("arrow", &bathroom::arrow);
  r.method("spraydrag", &bathroom::spraydrag);
  r.method("showbrush", &bathroom::showbrush);
  r.method("showspray", &bathroom::showspray);
  r.method("showarrow", &bathroom::showarrow);
  r.method("adding_drag", &bathroom::adding_drag);
  r.method("spraybtn", &bathroom::spraybtn);
  r.method("startspray", &bathroom::startspray);
  r.method("seedhaspray", &bathroom::seedhaspray);
  r.method("camoddustarrow", &bathroom::camoddustarrow);
  r.method("dust", &bathroom::dust);
  r.method("adding_drag2", &bathroom::adding_drag2);
  r.method("startpartical", &bathroom::startpartical);
  r.method("shower", &bathroom::shower);
  r.method("showdust", &bathroom::showdust);
  r.method("adding_drag1", &bathroom::adding_drag1);
  r.method("floorshower", &bathroom::floorshower);
  r.method("floorshower_drag", &bathroom::floorshower_drag);
  r.method("startpartical2", &bathroom::startpartical2);
  r.method("showeroutside", &bathroom::showeroutside);
  r.method("mirrorarrow", &bathroom::mirrorarrow);
  r.method("showmirror", &bathroom::showmirror);
  r.method("removeglass", &bathroom::removeglass);
  r.method("shownewglass", &bathroom::shownewglass);
  r.method("levelcomplete", &bathroom::levelcomplete);
  r.method("nextlevel", &bathroom::nextlevel);
  r.method("dustarrow", &bathroom::dustarrow);
}

void bathroom::move(const char* name, float x, float y, float time, float delay, const char* then, bool until_taken) {
  eng::Object* o = need(*this, name);
  if (!o) return;
  eng::TweenArgs args{{"x", x}, {"y", y}, {"time", time}, {"easetype", "easeInBounce"}};
  if (delay > 0) args.push_back({"delay", delay});
  if (then) {
    args.push_back({"oncomplete", then});
    args.push_back({"oncompletetarget", &object()});
  }
  if (until_taken) engine().tweens().bring_in(*o, args);
  else engine().tweens().move_to(*o, args);
}

void bathroom::turn(const char* name, float z, float time, const char* then) {
  eng::Object* o = need(*this, name);
  if (!o) return;
  eng::TweenArgs args{{"z", z}, {"time", time}, {"easetype", "easeInBounce"}};
  if (then) {
    args.push_back({"oncomplete", then});
    args.push_back({"oncompletetarget", &object()});
  }
  engine().tweens().rotate_to(*o, args);
}

namespace {

// A tool gets one drag tool, however often it is given one: a second copy would run every
// drag case twice and call the next step twice.
void give_drag(const eng::Behaviour& by, const char* tool) {
  if (eng::Object* o = need(by, tool)) {
    if (!o->get<DragBrush1>()) o->add<DragBrush1>();
  }
}

// Takes every copy away (at the end of the frame).
void take_drag(const eng::Behaviour& by, const char* tool) {
  if (eng::Object* o = need(by, tool)) o->remove<DragBrush1>();
}

bool has_drag(const eng::Behaviour& by, const char* tool) {
  eng::Object* o = need(by, tool);
  return o && o->get<DragBrush1>();
}

bool held(const eng::Behaviour& by, const char* tool) {
  eng::Object* o = need(by, tool);
  return o && by.engine().is_pressed(*o);
}

// Where a tapped shard ends: inside the mirror close-up's bin, just under its rim.
constexpr eng::Vec2 kBin{-3.75f, -2.35f};

// The ad manager may be missing (the level started on its own); then no advert is asked for.
MobAdsNetwork* ads(eng::Engine& e) { return MobAdsNetwork::instance(e); }

}  // namespace

void bathroom::start() { invoke("showcmd", 1); }

// ---------------------------------------------------------------- the germs

void bathroom::showcmd() {
  mech::show_arrow(*this);
  engine().log().info("camod enter");
  move("camod", 0, 0, 1, 0, "arrow");
  engine().log().info("after camod");
  for (const char* germ : {"j1", "j2", "j3", "j4", "j5", "j6", "j7"}) mech::pulse(*this, germ);
  spraydrag();
}

void bathroom::spraydrag() { give_drag(*this, "spraygerm"); }

void bathroom::arrow() {
  move("arrow", 3.33f, 0.88f, 1);
  mech::pulse(*this, "arrow");
}

void bathroom::showbrush() {
  engine().log().info("show spunch");
  take_drag(*this, "spraygerm");
  mech::stop_sound(*this, "spraysound");
  // The last germ may go while the child still holds the spray: its mist stops with it.
  mech::stop_particles(*this, "particalspray");
  move("spraygerm", 6.46f, -0.4813176f, 0.5f);
  if (const auto home = mech::home_of(*this, "spunch")) move("spunch", home->x, home->y, 0.5f, 0, "showspray");
}

// ---------------------------------------------------------------- the commode

void bathroom::showspray() {
  engine().log().info("show spray");
  mech::show_arrow(*this);
  mech::pulse(*this, "spray");
  move("spray", -3.556738f, -1.341699f, 0.5f, 0, "showarrow");
}

void bathroom::showarrow() {
  engine().log().info("Show arrow");
  move("arrow", -2.78646f, -0.3592884f, 0.5f, 0, "adding_drag");
}

void bathroom::adding_drag() {
  mech::show_arrow(*this);
  mech::pulse(*this, "arrow");
  GameManager::Instance(engine()).spunchcamod = true;
}

void bathroom::spraybtn() {
  turn("spray", -60, 0.5f, "startspray");
  engine().log().info("spray");
  give_drag(*this, "spunch");
  mech::pulse(*this, "spunch");
  if (GameManager::Instance(engine()).spunchcamod) camoddustarrow();
  mech::hide_arrow(*this);
}

void bathroom::startspray() {
  mech::play_particles(*this, "spraypartical");
  // The bottle's own "pssht" as it sprays.
  mech::play_sound(*this, "spray");
  invoke("seedhaspray", 0.5f);
}

void bathroom::seedhaspray() {
  mech::stop_particles(*this, "spraypartical");
  turn("spray", 0, 0.5f);
  move("spray", -10.719394f, -2.247011f, 1);
}

void bathroom::camoddustarrow() { move("arrow", 0.38f, 1.67f, 0.3f); }

void bathroom::dust() {
  mech::stop_sound(*this, "rubsound");
  move("spunch", -10.688086f, -1.373046f, 0.5f);
  move("spray", -10.719394f, -2.247011f, 1);
  if (const auto hook = mech::home_of(*this, "shower")) move("shower", hook->x, hook->y, 1.5f, 1, "adding_drag2", true);
}

void bathroom::adding_drag2() {
  engine().log().info("shower ka drag ha boss");
  give_drag(*this, "shower");
  // The new tool pulses: take me.
  mech::pulse(*this, "shower");
  // Taken as it came in: its press came before it could run water, so the water starts now.
  if (held(*this, "shower")) startpartical();
}

void bathroom::startpartical() {
  // The water runs only while the shower can be held: its drag tool is what stops the water
  // when the child lets go, so a press while it is still coming in or already leaving does
  // nothing.
  if (!has_drag(*this, "shower")) return;
  engine().log().info("shower particals start");
  mech::play_particles(*this, "partical");
  mech::play_sound(*this, "showersound");
}

void bathroom::shower() {
  take_drag(*this, "shower");
  mech::stop_sound(*this, "showersound");
  mech::celebrate(*this, "Gj1");
  engine().log().info("for changing the position of scene");
  if (eng::Object* foam = need(*this, "bubble2")) {
    if (!foam->box()) foam->add_box();  // sized to its sprite; not a trigger
  }
  move("shower", 13.22267f, 0.2393054f, 1.5f);
  GameManager::Instance(engine()).spunchcamod = false;
  // The commode in the room is clean now too (its close-up still covers it).
  mech::set_visible(*this, "roomcamod_dirt", false);
  move("camod", 9.765609f, -0.02932638f, 1.5f, 1, "showdust");
  move("spunch", -1.681486f, -2.719271f, 0.5f, 2);
  move("spray", -2.719394f, -2.247011f, 1, 2, "adding_drag1");
  move("arrow", 2.43f, -0.6f, 1, 2);
  // The sponge cannot scrub the floor before the bottle sprays it again: the bottle pulses, the
  // sponge stops, and the arrow waits hidden over the floor dirt until the sponge is held.
  mech::hide_arrow(*this);
  mech::calm(*this, "spunch");
  mech::pulse(*this, "spray");
}

// ---------------------------------------------------------------- the floor

void bathroom::showdust() {
  for (const char* patch : {"floordust", "floordust2"}) {
    if (eng::Object* o = need(*this, patch)) {
      if (eng::Collider* c = o->box()) c->enabled = true;
    }
  }
}

void bathroom::adding_drag1() {
  mech::pulse(*this, "arrow");
  GameManager::Instance(engine()).spunchfloor = true;
}

void bathroom::floorshower() {
  mech::stop_sound(*this, "rubsound");
  mech::hide_arrow(*this);
  if (const auto hook = mech::home_of(*this, "floorshower"))
    move("floorshower", hook->x, hook->y, 1.5f, 1, "floorshower_drag", true);
  move("spray", -1.681486f, -4.924832f, 1);
  move("spunch", -1.681486f, -4.924832f, 1);
}

void bathroom::floorshower_drag() {
  give_drag(*this, "floorshower");
  mech::pulse(*this, "floorshower");
  if (held(*this, "floorshower")) startpartical2();  // as adding_drag2
}

void bathroom::startpartical2() {
  if (!has_drag(*this, "floorshower")) return;  // as startpartical
  engine().log().info("shower particals start");
  mech::play_particles(*this, "paricals2");
  mech::play_sound(*this, "showersound");
}

void bathroom::showeroutside() {
  take_drag(*this, "floorshower");
  // The rinse may end while the child still holds the shower: its water stops with it.
  mech::stop_particles(*this, "paricals2");
  move("floorshower", 13.22267f, 0.2393054f, 1.5f, 0, "mirrorarrow");
  move("spunch", -10.719394f, -2.247011f, 1);
}

// ---------------------------------------------------------------- the mirror

void bathroom::mirrorarrow() {
  mech::celebrate(*this, "Gj1");
  mech::set_button(*this, "mirrorbtn", true);
  mech::show_arrow(*this);
  move("arrow", -4.099633f, 1.836234f, 1);
}

void bathroom::showmirror() {
  mech::set_button(*this, "mirrorbtn", false);
  mech::hide_arrow(*this);
  move("mirror", 0, 0, 1);
  for (const char* shard : {"mirror1", "mirror2", "mirror3", "mirror4"}) attach(*this, shard, "ArrowEffect");
}

void bathroom::removeglass(int n) {
  // Each of the four shards counts once, however often it is tapped; anything else is no shard.
  if (n < 1 || n > 4) return;
  const unsigned bit = 1u << (n - 1);
  if (shards_gone_ & bit) return;
  shards_gone_ |= bit;
  glasscount += 1;
  const std::string shard = "mirror" + std::to_string(n);
  // Into the bin: it flies to the bin's mouth, shrinking to fit, and sinks behind its front.
  // Its button goes, so that a shard lying in the bin is not taken for one still to clear.
  mech::play_sound(*this, "mirrorsound");
  move(shard.c_str(), kBin.x, kBin.y, 1);
  if (eng::Object* o = need(*this, shard)) {
    engine().tweens().scale_to(*o, {{"x", 0.3}, {"y", 0.3}, {"time", 1}, {"easetype", "easeInBounce"}});
  }
  mech::set_button(*this, shard, false);
  engine().log().info("glasscount" + eng::str(glasscount));
  if (glasscount == 4) invoke("shownewglass", 1);
}

void bathroom::shownewglass() { move("newmirror", 0, 0, 2, 0, "levelcomplete"); }

void bathroom::levelcomplete() {
  mech::celebrate(*this, "Gj1");
  move("mirror", -8.216949f, 0.08027878f, 1, 1);
  move("newmirror", -8.216949f, 0.08027878f, 1, 1);
  move("next", 3.9f, -2.45f, 1, 1.5f);  // wholly above the bottom edge
  mech::pulse(*this, "next");
  // The room is done: the store room is open from now on, even if the game is closed before
  // the next button is tapped.
  game::unlock_next_room(engine(), "scene1");
  // The mirror in the room is whole again when the close-up goes.
  mech::set_visible(*this, "mirror_mended", true);
  if (ads(engine())) ads(engine())->ShowInterstitialInGame();
}

void bathroom::nextlevel() {
  game::unlock_next_room(engine(), "scene1");
  mech::set_button(*this, "next", false);
  mech::play_sound(*this, "Gj1");
  // The bathroom's counters back to a new run's values, for the next visit.
  GameManager& gm = GameManager::Instance(engine());
  gm.germcount = 8.0f;
  gm.spunchcamod = false;
  gm.spunchfloor = false;
  engine().load_scene(game::scene_after("scene1"));
}

void bathroom::dustarrow() { move("arrow", -0.07012892f, -2.153021f, 1); }
