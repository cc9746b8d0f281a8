#include "levels/store/store.h"

#include <optional>

#include "components/feedback.h"
#include "components/motion.h"
#include "components/place.h"
#include "components/scene_ops.h"
#include "components/slide.h"
#include "game/GameManager.h"
#include "game/rooms.h"
#include "levels/store/store_drag1.h"
#include "monetisation/MobAdsNetwork.h"
#include "platform/core/engine.h"

TIDY_REGISTER(store);

using mech::need;
using mech::slide;

void store::reflect(eng::Reflect<store>& r) {
  r.field("count", &store::count);
  r.field("toolcount", &store::toolcount);
  r.field("chemical", &store::chemical);
  r.method("arrowbulb", &store::arrowbulb);
  r.method("fitbulb1", &store::fitbulb1);
  r.method("fitbulb2", &store::fitbulb2);
  r.method("fitbulb3", &store::fitbulb3);
  r.method("bulb1effect", &store::bulb1effect);
  r.method("bulb2effect", &store::bulb2effect);
  r.method("bulb3effect", &store::bulb3effect);
  r.method("add_drags", &store::add_drags);
  r.method("fittoola", &store::fittoola);
  r.method("fittoolg", &store::fittoolg);
  r.method("fittoolp", &store::fittoolp);
  r.method("fittoolq", &store::fittoolq);
  r.method("fittoolr", &store::fittoolr);
  r.method("toolaeffect", &store::toolaeffect);
  r.method("toolgeffect", &store::toolgeffect);
  r.method("toolpeffect", &store::toolpeffect);
  r.method("toolqeffect", &store::toolqeffect);
  r.method("toolreffect", &store::toolreffect);
  r.method("chemical_drags", &store::chemical_drags);
  r.method("chemicalcarrow", &store::chemicalcarrow);
  r.method("fitchemicalc", &store::fitchemicalc);
  r.method("fitchemicalb", &store::fitchemicalb);
  r.method("fitchemicalf1", &store::fitchemicalf1);
  r.method("fitchemicalf2", &store::fitchemicalf2);
  r.method("chemicalceffect", &store::chemicalceffect);
  r.method("chemicalbeffect", &store::chemicalbeffect);
  r.method("chemicalf1effect", &store::chemicalf1effect);
  r.method("chemicalf2effect", &store::chemicalf2effect);
  r.method("suiting_drag", &store::suiting_drag);
  r.method("fitsuit1", &store::fitsuit1);
  r.method("fitsuitw2", &store::fitsuitw2);
  r.method("fitshoesw", &store::fitshoesw);
  r.method("fitpink", &store::fitpink);
  r.method("fitshoesb", &store::fitshoesb);
  r.method("fitbrown", &store::fitbrown);
  r.method("suit1effect", &store::suit1effect);
  r.method("suitw2effect", &store::suitw2effect);
  r.method("shoesweffect", &store::shoesweffect);
  r.method("pinkeffect", &store::pinkeffect);
  r.method("shoesbeffect", &store::shoesbeffect);
  r.method("browneffect", &store::browneffect);
  r.method("showexhaust", &store::showexhaust);
  r.method("add_screwdrag", &store::add_screwdrag);
  r.method("open_nut1", &store::open_nut1);
  r.method("open_nut2", &store::open_nut2);
  r.method("open_nut3", &store::open_nut3);
  r.method("open_nut4", &store::open_nut4);
  r.method("nut1effect", &store::nut1effect);
  r.method("nut2effect", &store::nut2effect);
  r.method("nut3effect", &store::nut3effect);
  r.method("nut4effect", &store::nut4effect);
  r.method("front", &store::front);
  r.method("calltowel", &store::calltowel);
  r.method("frontwapsi", &store::frontwapsi);
  r.method("screwback", &store::screwback);
  r.method("showwindow", &store::showwindow);
  r.method("cleanwindow", &store::cleanwindow);
  r.method("windowtowel", &store::windowtowel);
  r.method("shower", &store::shower);
  r.method("showshower", &store::showshower);
  r.method("startpartical", &store::startpartical);
  r.method("showmain", &store::showmain);
  r.method("next", &store::next);
}

namespace {

// The ad manager may be missing (a level started on its own); then no advert is asked for.
MobAdsNetwork* ads(eng::Engine& e) { return MobAdsNetwork::instance(e); }

void remove_drag(const eng::Behaviour& by, const char* item) {
  if (eng::Object* o = need(by, item)) o->remove<store_drag1>();
}

// Where each item goes when it is fitted is its place in the scene (a bulb's socket under its
// holder, a tool's peg, a chemical's shelf, a garment's rail or rack): mech::place_of.

// The three bulbs, each seated under its holder.
struct Bulb {
  const char* item;
  const char* effect;
  const char* holder;
};
constexpr Bulb kBulbs[] = {
    {"bulb1", "bulb1effect", "holder1"},
    {"bulb2", "bulb2effect", "holder2"},
    {"bulb3", "bulb3effect", "holder3"},
};

// The five tools of the pegboard.
struct Tool {
  const char* item;
  const char* effect;
};
constexpr Tool kTools[] = {
    {"toola", "toolaeffect"}, {"toolg", "toolgeffect"}, {"toolp", "toolpeffect"},
    {"toolq", "toolqeffect"}, {"toolr", "toolreffect"},
};

// The four chemicals: "chemicalc" onto the little shelf under the window, where the arrow's tip
// is, the other three onto the top shelf.
struct Chemical {
  const char* item;
  const char* effect;
  std::optional<eng::Vec2> shrink;  // the tall bottle is made a little smaller to fit the shelf
};
const Chemical kChemicals[] = {
    {"chemicalc", "chemicalceffect", std::nullopt},
    {"chemicalb", "chemicalbeffect", std::nullopt},
    {"chemicalf1", "chemicalf1effect", std::nullopt},
    {"chemicalf2", "chemicalf2effect", eng::Vec2{0.8f, 0.7f}},
};

// The six pieces of clothing, put away one after another: the next one offered and where the
// arrow moves to point at the next one's place.
struct Clothes {
  const char* item;
  const char* effect;
  const char* next;                // null: the last one, whose step is browneffect
  std::optional<eng::Vec2> arrow;  // none: the arrow stays where it is
};
const Clothes kClothes[] = {
    {"suit1", "suit1effect", "suitw2", eng::Vec2{2.85f, 1.914f}},
    {"suitw2", "suitw2effect", "shoesw", eng::Vec2{0.24f, -0.01f}},
    {"shoesw", "shoesweffect", "pink", std::nullopt},
    {"pink", "pinkeffect", "shoesb", eng::Vec2{2.46f, 0.0f}},
    {"shoesb", "shoesbeffect", "brown", std::nullopt},
    {"brown", "browneffect", nullptr, eng::Vec2{-3.11f, 2.0f}},
};

// The four nuts of the fan, opened in order: where "indication" marks the nut being turned, the
// angle the nut turns back to, and where the arrow goes to point at the next nut.
struct Nut {
  const char* nut;
  const char* cover;
  eng::Vec2 indication;
  const char* effect;
  float back_z;
  const char* next;  // null after the fourth
  eng::Vec2 arrow;
};
constexpr Nut kNuts[] = {
    {"nut1", "cover1", {-2.621723f, 2.566529f}, "nut1effect", 0, "nut2", {2.04f, 2.65f}},
    {"nut2", "cover2", {2.65f, 2.63f}, "nut2effect", -270, "nut3", {2.04f, -2.52f}},
    {"nut3", "cover3", {2.65f, -2.56f}, "nut3effect", -270, "nut4", {-3.37f, -2.52f}},
    {"nut4", "cover4", {-2.66f, -2.56f}, "nut4effect", -270, nullptr, {}},
};

// Which nut the screwdriver may work on now (nut 1 to 4).
bool& nut_flag(eng::Engine& e, int n) {
  GameManager& gm = GameManager::Instance(e);
  bool* flags[] = {&gm.boolnut1, &gm.boolnut2, &gm.boolnut3, &gm.boolnut4};
  return *flags[n - 1];
}

constexpr eng::Vec2 kScrewdriverOut{-5.078572f, 0.6743966f};

}  // namespace

void store::offer(const char* item) {
  mech::pulse(*this, item);
  if (eng::Object* o = need(*this, item)) o->add<store_drag1>();
}

// ---------------------------------------------------------------- the bulbs

void store::start() { invoke("arrowbulb", 1); }

void store::arrowbulb() {
  slide(*this, "arrow", {-2.44f, 2.02f});
  mech::turn(*this, "arrow", 90, 0.5f);
  // The drag tool shows the arrow while a bulb is held and hides it again when it is let go.
  mech::hide_arrow(*this);
  mech::pulse(*this, "arrow");
  for (const Bulb& b : kBulbs) offer(b.item);
}

void store::fit_bulb(int i) {
  const Bulb& b = kBulbs[i];
  mech::play_sound(*this, "bulbfit");
  remove_drag(*this, b.item);
  if (const auto at = mech::place_of(*this, b.item)) slide(*this, b.item, *at, b.effect);
}

void store::bulb_effect(int i) {
  const Bulb& b = kBulbs[i];
  count += 1;
  mech::stop_pulse(*this, b.item);
  if (eng::Object* h = need(*this, b.holder)) engine().tweens().pause(*h);
  // A seated bulb can no longer be touched.
  mech::remove_collider(*this, b.item);
  if (count == 3) {
    mech::celebrate(*this, "Gj4");
    invoke("add_drags", 1);
  }
}

void store::fitbulb1() { fit_bulb(0); }
void store::fitbulb2() { fit_bulb(1); }
void store::fitbulb3() { fit_bulb(2); }
void store::bulb1effect() { bulb_effect(0); }
void store::bulb2effect() { bulb_effect(1); }
void store::bulb3effect() { bulb_effect(2); }

// ---------------------------------------------------------------- the tools

void store::add_drags() {
  mech::show_arrow(*this);
  slide(*this, "arrow", {-2.47f, 1.33f});
  mech::turn(*this, "arrow", 0, 0.5f);
  for (const char* t : {"toola", "toolg", "toolp", "toolq", "toolr"}) offer(t);
}

void store::fit_tool(int i) {
  const Tool& t = kTools[i];
  mech::play_sound(*this, "click");
  remove_drag(*this, t.item);
  if (const auto at = mech::place_of(*this, t.item)) slide(*this, t.item, *at, t.effect);
}

void store::tool_effect(int i) {
  toolcount += 1;
  // The tool keeps its collider; without a drag tool it no longer moves.
  mech::stop_pulse(*this, kTools[i].item);
  if (toolcount == 5) {
    mech::play_sound(*this, "Gj4");
    invoke("chemical_drags", 1);
  }
}

void store::fittoola() { fit_tool(0); }
void store::fittoolg() { fit_tool(1); }
void store::fittoolp() { fit_tool(2); }
void store::fittoolq() { fit_tool(3); }
void store::fittoolr() { fit_tool(4); }
void store::toolaeffect() { tool_effect(0); }
void store::toolgeffect() { tool_effect(1); }
void store::toolpeffect() { tool_effect(2); }
void store::toolqeffect() { tool_effect(3); }
void store::toolreffect() { tool_effect(4); }

// ---------------------------------------------------------------- the chemicals

void store::chemical_drags() {
  slide(*this, "arrow", {-2.36f, 1.9f});
  mech::hide_arrow(*this);
  offer("chemicalc");
}

void store::chemicalcarrow() {
  mech::show_arrow(*this);
  mech::glide(*this, "arrow", {-3.72f, 0.04f}, 0.3f);
}

void store::fitchemicalc() {
  mech::play_sound(*this, "click");
  remove_drag(*this, "chemicalc");
  // The arrow stays shown: it points at the top shelf, where the other three go.
  slide(*this, "arrow", {-2.36f, 1.9f});
  if (const auto at = mech::place_of(*this, "chemicalc")) slide(*this, "chemicalc", *at, kChemicals[0].effect);
  for (const char* c : {"chemicalb", "chemicalf1", "chemicalf2"}) offer(c);
}

void store::fit_chemical(int i) {
  const Chemical& c = kChemicals[i];
  mech::play_sound(*this, "click");
  remove_drag(*this, c.item);
  if (c.shrink) mech::grow(*this, c.item, *c.shrink);
  if (const auto at = mech::place_of(*this, c.item)) slide(*this, c.item, *at, c.effect);
}

void store::chemical_effect(int i) {
  chemical += 1;
  mech::stop_pulse(*this, kChemicals[i].item);
  // The jug stands in front of the window, which is pressed later: a press there goes through it.
  if (i == 0) mech::remove_collider(*this, kChemicals[i].item);
  if (chemical == 4) {
    mech::celebrate(*this, "Gj1");
    invoke("suiting_drag", 1);
  }
}

void store::fitchemicalb() { fit_chemical(1); }
void store::fitchemicalf1() { fit_chemical(2); }
void store::fitchemicalf2() { fit_chemical(3); }
void store::chemicalceffect() { chemical_effect(0); }
void store::chemicalbeffect() { chemical_effect(1); }
void store::chemicalf1effect() { chemical_effect(2); }
void store::chemicalf2effect() { chemical_effect(3); }

// ---------------------------------------------------------------- the clothes

void store::suiting_drag() {
  slide(*this, "arrow", {0.43f, 1.87f});
  offer("suit1");
}

void store::fitsuit1() {
  remove_drag(*this, "suit1");
  mech::play_sound(*this, "click");
  // It flies to the rail, turning upright on its hanger and getting smaller on the way.
  if (const auto at = mech::place_of(*this, "suit1")) slide(*this, "suit1", *at);
  mech::turn(*this, "suit1", {0, 0, 60});
  mech::grow(*this, "suit1", {0.7f, 0.7f}, kClothes[0].effect);
}

void store::fit_clothes(int i) {
  const Clothes& c = kClothes[i];
  mech::play_sound(*this, "click");
  remove_drag(*this, c.item);
  if (const auto at = mech::place_of(*this, c.item)) slide(*this, c.item, *at, c.effect);
}

void store::clothes_effect(int i) {
  const Clothes& c = kClothes[i];
  mech::stop_pulse(*this, c.item);
  offer(c.next);
  if (c.arrow) slide(*this, "arrow", *c.arrow);
}

void store::fitsuitw2() { fit_clothes(1); }
void store::fitshoesw() { fit_clothes(2); }
void store::fitpink() { fit_clothes(3); }
void store::fitshoesb() { fit_clothes(4); }
void store::fitbrown() { fit_clothes(5); }
void store::suit1effect() { clothes_effect(0); }
void store::suitw2effect() { clothes_effect(1); }
void store::shoesweffect() { clothes_effect(2); }
void store::pinkeffect() { clothes_effect(3); }
void store::shoesbeffect() { clothes_effect(4); }

void store::browneffect() {
  mech::stop_pulse(*this, "brown");
  slide(*this, "arrow", *kClothes[5].arrow);
  mech::set_button(*this, "exhaust", true);
  mech::play_sound(*this, "Gj4");
  mech::play_particles(*this, "stars");
}

// ---------------------------------------------------------------- the exhaust fan

void store::showexhaust() {
  mech::set_button(*this, "exhaust", false);
  slide(*this, "exhaust_repair", {0, 0}, "add_screwdrag");
  // The top two nuts, the arrow that points at them and the mark of the turning nut sit in the
  // strip at the top of the screen that the advert banner covers: the banner makes way while
  // the fan is open, and comes back with the room.
  if (ads(engine()) && ads(engine())->statusOfBanner == MobAdsNetwork::BannerStatus::Show) {
    ads(engine())->HideBanner();
    banner_back_ = true;
  }
}

void store::add_screwdrag() {
  slide(*this, "arrow", {-3.36f, 2.65f});
  mech::turn(*this, "arrow", 90);
  // The screwdriver waits out of reach until it flies in, a second after the close-up.
  if (const auto home = mech::home_of(*this, "screwdriver")) mech::bring_in(*this, "screwdriver", *home, nullptr, 1);
  if (eng::Object* s = need(*this, "screwdriver")) s->add<store_drag1>();
  mech::pulse(*this, "nut1");
  GameManager::Instance(engine()).boolnut1 = true;
}

void store::open_nut(int n) {
  const Nut& nut = kNuts[n - 1];
  // First of all: the screwdriver stays in the nut's region for a while, and the drag tool asks
  // for this step on every frame that the nut's flag is up. Lowered here, the nut is opened once
  // (one screw sound, one turn); its completion step still raises the next nut's flag.
  nut_flag(engine(), n) = false;
  mech::play_sound(*this, "screwsound");
  if (n == 1) mech::show_arrow(*this);
  mech::set_white(*this, nut.cover, 1);
  // While the nut turns, its cover shows the screwdriver at work in it.
  mech::set_white(*this, "screwdriver", 0);
  mech::glide(*this, "indication", nut.indication, 0.5f);
  mech::turn(*this, nut.nut, {0, 0, 180}, 3);
  mech::shake(*this, "screwdriver", {15, 15}, 1, nut.effect);
}

void store::nut_effect(int n) {
  const Nut& nut = kNuts[n - 1];
  nut_flag(engine(), n) = false;
  nut_flag(engine(), n + 1) = true;
  mech::stop_pulse(*this, nut.nut);
  mech::pulse(*this, nut.next);
  slide(*this, "indication", {-5.9f, 0.938301f});
  // This ends the nut's three-second turn toward 180, still running.
  mech::turn(*this, nut.nut, {0, 0, nut.back_z}, 1.5f);
  mech::set_white(*this, nut.cover, 0);
  mech::set_white(*this, "screwdriver", 1);
  slide(*this, "arrow", nut.arrow);
}

void store::open_nut1() { open_nut(1); }
void store::open_nut2() { open_nut(2); }
void store::open_nut3() { open_nut(3); }
void store::open_nut4() { open_nut(4); }
void store::nut1effect() { nut_effect(1); }
void store::nut2effect() { nut_effect(2); }
void store::nut3effect() { nut_effect(3); }

void store::nut4effect() {
  GameManager& gm = GameManager::Instance(engine());
  gm.boolnut4 = false;
  mech::set_white(*this, "cover4", 0);
  mech::set_white(*this, "screwdriver", 1);
  mech::stop_pulse(*this, "nut4");
  slide(*this, "indication", {-2.66f, -4.75f});
  mech::turn(*this, "nut4", {0, 0, -270}, 1.5f);
  if (!gm.screwbool) {
    // The first pass: the cover may come off now.
    mech::play_sound(*this, "Gj4");
    mech::set_button(*this, "bg1", true);
    mech::show_arrow(*this);
    slide(*this, "arrow", {-1.15f, 0.17f});
  } else {
    // The second pass: the fan is done.
    mech::show_arrow(*this);
    mech::play_sound(*this, "Gj1");
    mech::play_particles(*this, "stars");
    invoke("showwindow", 1);
  }
  remove_drag(*this, "screwdriver");
  slide(*this, "screwdriver", kScrewdriverOut, nullptr, 1);
}

void store::front() {
  // First of all: a second tap on the lifted cover must not run this step again (it would send
  // the cover up once more and give the towel a second drag tool).
  mech::set_button(*this, "bg1", false);
  GameManager::Instance(engine()).screwbool = true;
  slide(*this, "bg1", {0, 6.15f}, "calltowel");
}

void store::calltowel() {
  if (const auto home = mech::home_of(*this, "towel")) mech::bring_in(*this, "towel", *home);
  mech::pulse(*this, "dust");
  if (eng::Object* t = need(*this, "towel")) t->add<store_drag1>();
}

void store::frontwapsi() {
  slide(*this, "bg1", {0, 0});
  slide(*this, "towel", {5.8791f, 0.5638978f}, "screwback");
  mech::set_button(*this, "bg1", false);
}

void store::screwback() {
  slide(*this, "arrow", {-3.36f, 2.65f});
  if (const auto home = mech::home_of(*this, "screwdriver")) mech::bring_in(*this, "screwdriver", *home, nullptr, 1);
  if (eng::Object* s = need(*this, "screwdriver")) s->add<store_drag1>();
  // The nut's pulse was frozen in the first pass; asked for again, it stays frozen.
  mech::pulse(*this, "nut1");
  GameManager::Instance(engine()).boolnut1 = true;
}

// ---------------------------------------------------------------- the window

void store::showwindow() {
  remove_drag(*this, "screwdriver");
  slide(*this, "exhaust_repair", {8.562373f, 0});
  slide(*this, "screwdriver", kScrewdriverOut, nullptr, 1);
  slide(*this, "arrow", {-4.09f, 1.9f});
  mech::turn(*this, "arrow", 0);
  mech::show_arrow(*this);
  mech::set_button(*this, "window", true);
  // The fan in the room is clean now too.
  mech::set_visible(*this, "exhaust_dirt", false);
  if (banner_back_ && ads(engine())) ads(engine())->ShowBanner();
  banner_back_ = false;
}

void store::cleanwindow() {
  slide(*this, "clean_window", {0, 0}, "windowtowel");
  mech::hide_arrow(*this);
  mech::set_button(*this, "window", false);
}

void store::windowtowel() {
  if (const auto home = mech::home_of(*this, "windowtowel")) mech::bring_in(*this, "windowtowel", *home);
  if (eng::Object* t = need(*this, "windowtowel")) t->add<store_drag1>();
}

void store::shower() {
  remove_drag(*this, "windowtowel");
  slide(*this, "windowtowel", {-9.090765f, 0.7257789f}, "showshower");
}

void store::showshower() {
  mech::bring_in(*this, "shower", {-3.509552f, 0.701911f});
  if (eng::Object* s = need(*this, "shower")) s->add<store_drag1>();
  mech::stop_particles(*this, "partical");
}

// The shower's press binding in the scene calls this as the child takes hold of it; the drag
// tool stops the spray and its sound whenever the shower is let go.
void store::startpartical() {
  mech::play_sound(*this, "showersound");
  mech::play_particles(*this, "partical");
}

void store::showmain() {
  mech::stop_sound(*this, "showersound");
  // The shower may still be held when the window is rinsed: its tool is gone, so no release
  // stops the spray. Stop it here, and take the shower's collider so that a new press on it as
  // it leaves cannot start the spray and the water sound again with nothing left to stop them.
  mech::stop_particles(*this, "partical");
  mech::remove_collider(*this, "shower");
  mech::play_particles(*this, "stars");
  mech::play_sound(*this, "Gj4");
  slide(*this, "shower", {-7.0191042f, 0.701911f});
  slide(*this, "clean_window", {-10.15345f, -0.08288519f});
  slide(*this, "next", {2.75f, -2.45f});  // on the floor, clear of the box
  mech::pulse(*this, "next");
  // The nuts' flags back to a new run's values, for the next visit.
  GameManager& gm = GameManager::Instance(engine());
  gm.screwbool = false;
  gm.boolnut1 = gm.boolnut2 = gm.boolnut3 = gm.boolnut4 = false;
  // The room is done: a room after it would be open from now on (the store room is the last of
  // the house, so nothing is saved).
  game::unlock_next_room(engine(), "store");
  // The window in the room is clean now too.
  mech::set_visible(*this, "window_dirt", false);
  if (ads(engine())) ads(engine())->ShowInterstitialInGame();
}

void store::next() {
  mech::play_sound(*this, "Gj4");
  engine().load_scene(game::scene_after("store"));  // the final scene while no room follows
}
