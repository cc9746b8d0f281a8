#include "levels/store/store_drag1.h"

#include <string_view>

#include "components/fade.h"
#include "components/feedback.h"
#include "components/place.h"
#include "components/region.h"
#include "components/scene_ops.h"
#include "components/scrub.h"
#include "game/GameManager.h"
#include "platform/core/engine.h"

TIDY_REGISTER(store_drag1);

namespace {

// The level script's holder; the tool finds it by name each time it calls a step.
constexpr const char* kLevel = "Store";

constexpr mech::Region kBulbRegion{-2.15f, -0.63f, 1.5f, 2.38f};
constexpr mech::Region kToolRegion{-3.46f, -0.38f, -1.41f, 1.52f};
// The jug's shelf under the window and the wall above it, where the jug stands.
constexpr mech::Region kChemicalCorner{-4.45f, -3.0f, -0.6f, 0.95f};
constexpr mech::Region kSuitRegion{-0.38f, 0.83f, 0.65f, 1.91f};
constexpr mech::Region kSecondSuitRegion{2.06f, 3.09f, 0.64f, 1.76f};
constexpr mech::Region kLeftShoeRegion{-0.32f, 0.89f, -1.56f, -0.22f};
constexpr mech::Region kRightShoeRegion{2.02f, 3.19f, -1.24f, -0.24f};
constexpr mech::Region kNutRegions[] = {
    {-3.01f, -1.83f, 1.97f, 3.2f},
    {2.08f, 3.27f, 2.15f, 3.17f},
    {2.11f, 3.2f, -3.09f, -1.85f},
    {-3.08f, -1.79f, -3.09f, -1.89f},
};
constexpr const char* kOpenNut[] = {"open_nut1", "open_nut2", "open_nut3", "open_nut4"};
// The hub and the left blade, out to the arrow's tip beside it.
constexpr mech::Region kTowelRegion{-1.25f, 0.63f, -0.44f, 0.56f};
constexpr mech::Region kLeftWindow{-2.47f, -0.48f, -1.94f, 2.03f};
constexpr mech::Region kRightWindow{0.18f, 2.39f, -1.44f, 2.03f};

constexpr float kTowelStep = 0.015f;
constexpr float kWindowStep = 0.004f;

// Each item with a drop target: its region, the sorting order it goes back to (fitted or let go) and the
// level's fit step. The bulbs also hide the arrow, which shows while a bulb is held.
struct Drop {
  std::string_view item;
  mech::Region region;
  int order;
  const char* step;
  bool hide_arrow = false;
};
constexpr Drop kDrops[] = {
    {"bulb1", kBulbRegion, 1, "fitbulb1", true},
    {"bulb2", kBulbRegion, 1, "fitbulb2", true},
    {"bulb3", kBulbRegion, 1, "fitbulb3", true},
    {"toola", kToolRegion, 3, "fittoola"},
    {"toolp", kToolRegion, 3, "fittoolp"},
    {"toolr", kToolRegion, 3, "fittoolr"},
    {"toolq", kToolRegion, 3, "fittoolq"},
    {"toolg", kToolRegion, 3, "fittoolg"},
    {"chemicalc", kChemicalCorner, 3, "fitchemicalc"},
    {"chemicalb", kToolRegion, 3, "fitchemicalb"},
    {"chemicalf1", kToolRegion, 3, "fitchemicalf1"},
    {"chemicalf2", kToolRegion, 3, "fitchemicalf2"},
    {"suit1", kSuitRegion, 3, "fitsuit1"},
    {"suitw2", kSecondSuitRegion, 3, "fitsuitw2"},
    {"shoesw", kLeftShoeRegion, 3, "fitshoesw"},
    {"shoesb", kRightShoeRegion, 3, "fitshoesb"},
    {"pink", kLeftShoeRegion, 3, "fitpink"},
    {"brown", kRightShoeRegion, 3, "fitbrown"},
};

const Drop* drop_of(std::string_view name) {
  for (const Drop& d : kDrops)
    if (d.item == name) return &d;
  return nullptr;
}

bool is_bulb(std::string_view n) { return n == "bulb1" || n == "bulb2" || n == "bulb3"; }

}  // namespace

void store_drag1::on_press() {
  engine().log().info("mouse down");
  const std::string& n = object().name();
  // Every item and the screwdriver come up above everything while held, with a little sound;
  // a bulb also shows the arrow at the sockets, "chemicalc" the arrow at its corner.
  if (drop_of(n) || n == "screwdriver") {
    if (is_bulb(n)) mech::show_arrow(*this);
    mech::set_order(object(), 50);
    mech::play_sound(*this, "touch");
    if (n == "chemicalc") engine().send(kLevel, "chemicalcarrow");
  }
}

void store_drag1::reach_targets() {
  const eng::Vec3 at = object().position();
  const std::string& n = object().name();
  if (n == "screwdriver") screwdriver(at);
  else if (n == "towel") towel(at);
  else if (n == "windowtowel") windowtowel(at);
  else if (n == "shower") shower(at);
  else drop(at);
}

void store_drag1::drop(eng::Vec3 at) {
  const Drop* d = drop_of(object().name());
  if (!d || !d->region.contains(at)) return;
  if (d->hide_arrow) mech::hide_arrow(*this);
  mech::set_order(object(), d->order);
  engine().send(kLevel, d->step);
}

void store_drag1::screwdriver(eng::Vec3 at) {
  const GameManager& gm = GameManager::Instance(engine());
  // Each flag is read as its nut is tested: an open step lowers its own nut's flag.
  const bool* const flags[] = {&gm.boolnut1, &gm.boolnut2, &gm.boolnut3, &gm.boolnut4};
  for (int i = 0; i < 4; ++i)
    if (kNutRegions[i].contains(at) && *flags[i]) engine().send(kLevel, kOpenNut[i]);
}

void store_drag1::towel(eng::Vec3 at) {
  const mech::DirtSpot spot[] = {{kTowelRegion, &alpha, "dust"}};
  if (!mech::fade_spots(*this, at, spot, kTowelStep)) {
    mech::stop_sound(*this, "rubsound");
    return;
  }
  mech::keep_playing(*this, "rubsound");
  if (alpha < 0) {
    mech::stop_sound(*this, "rubsound");
    object().remove<store_drag1>();
    engine().send(kLevel, "frontwapsi");
  }
}

void store_drag1::windowtowel(eng::Vec3 at) {
  const mech::ScrubSpot left{kLeftWindow, &beta, "dust1", &beta1, "bubble1"};
  const mech::ScrubSpot right{kRightWindow, &gema, "dust2", &gema1, "bubble2"};
  bool rubbing = false;
  for (const mech::ScrubSpot& half : {left, right}) {
    if (!mech::scrub(*this, at, half, kWindowStep)) continue;
    rubbing = true;
    mech::keep_playing(*this, "rubsound");
    if (beta <= 0 && gema <= 0) {
      // The whole window is foamy: the shower comes next.
      mech::stop_sound(*this, "rubsound");
      engine().send(kLevel, "shower");
      return;
    }
  }
  if (!rubbing) mech::stop_sound(*this, "rubsound");
}

void store_drag1::shower(eng::Vec3 at) {
  const mech::DirtSpot halves[2][1] = {{{kLeftWindow, &water1, "bubble1"}}, {{kRightWindow, &water2, "bubble2"}}};
  for (const auto& half : halves) {
    if (mech::fade_spots(*this, at, half, kWindowStep) && water1 <= 0 && water2 <= 0) {
      object().remove<store_drag1>();
      engine().send(kLevel, "showmain");
      return;
    }
  }
}

// A released object goes back to its home (the scene's, local to its parent). An item gets its
// sorting order back; a bulb and "chemicalc" hide their arrow again; the towels stop rubbing
// and the shower its spray.
void store_drag1::on_release() {
  engine().log().info("enter in mouse up");
  const std::string& n = object().name();
  if (const Drop* d = drop_of(n)) {
    mech::snap_home(object());
    mech::set_order(object(), d->order);
    if (is_bulb(n) || n == "chemicalc") mech::hide_arrow(*this);
  } else if (n == "screwdriver") {
    mech::snap_home(object());
  } else if (n == "towel" || n == "windowtowel") {
    mech::snap_home(object());
    mech::stop_sound(*this, "rubsound");
  } else if (n == "shower") {
    mech::snap_home(object());
    mech::stop_particles(*this, "partical");
    mech::stop_sound(*this, "showersound");
  }
}
