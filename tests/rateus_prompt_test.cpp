// The rate-us prompt's buttons, tapped as a player would on the fixture panel: what each
// writes (and does not write), the store page it opens, and the next button it frees.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "monetisation/MobAdsNetwork.h"
#include "monetisation/RateUs.h"
#include "test_support.h"

namespace {

// Loads the fixture panel, taps one of its answers and then looks at the preferences, the opened
// addresses and the next button. A Yes passes through the parental gate before anything is written
// or opened, while a No acts at once. Both must remove the panel and leave next_level active and
// enabled. Each test has its own rig, so no preference carries over between them.
struct RateRig {
  testing_support::Rig rig;
  RateRig() {
    std::string error;
    EXPECT_TRUE(rig.engine.load_scene_now("rateus_fixture", error)) << error;
    rig.frames(1);
  }
  eng::World& world() { return rig.engine.world(); }
  // Matches on the name alone and does not look at the active flag, so callers check that
  // themselves. Null when no object has the name.
  eng::Object* next() {
    for (eng::Object* o : world().objects())
      if (o->name() == "next_level") return o;
    return nullptr;
  }
};

// Logged once for each tap the next button acts on, as its message goes to an object that does not
// exist; the tests count it to tell a live button from a dead one.
const std::string kNextTap = "no receiver for message \"NextTapped\": no object \"nobody\"";

struct AnswerCase {
  const char* name;
  const char* button;
  std::vector<std::pair<std::string, int>> prefs;  // every preference afterwards
  std::vector<std::string> opened;
  bool gate = false;  // the parental gate comes first, and is passed
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class RateUsAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RateUsAnswer, InOneTapAndTheGates) {
  const AnswerCase& c = GetParam();
  RateRig r;
  r.rig.tap_on(c.button);
  if (c.gate) {
    // While the gate is up, the tap on Yes must have had no effect yet: a player who never passes
    // it is not recorded as having rated.
    EXPECT_TRUE(r.rig.engine.app().opened().empty());
    EXPECT_FALSE(r.rig.engine.prefs().has("rated"));
    r.rig.tap_on("gateok");
  }
  // Copied into a vector so that the full set can be compared with the case's list. Any extra
  // preference fails the test, and No expects none at all.
  std::vector<std::pair<std::string, int>> prefs(r.rig.engine.prefs().values().begin(),
                                                 r.rig.engine.prefs().values().end());
  EXPECT_EQ(prefs, c.prefs);
  EXPECT_EQ(r.rig.engine.app().opened(), c.opened);
  EXPECT_EQ(r.rig.engine.find("rateus"), nullptr);  // the panel is gone
  ASSERT_NE(r.next(), nullptr);
  EXPECT_TRUE(r.next()->active());
  EXPECT_TRUE(r.next()->button->enabled);
  // The flags alone do not prove the button can be reached, so it is tapped for real; a count of 1
  // means nothing covers it and it fired once.
  r.rig.tap_on("next_level");
  EXPECT_EQ(r.rig.count(kNextTap), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RateUsAnswer,
    ::testing::Values(AnswerCase{"Yes", "rate_yes", {{"rated", 1}}, {"market://details?id=com.tidyhome.game"}, true},
                      AnswerCase{"No", "rate_no", {}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RateUs, NoBringsBackAHiddenNextButton) {
  RateRig r;
  // Hidden as well as disabled here, so the answer has to undo both.
  r.next()->set_active(false);
  r.rig.tap_on("rate_no");
  ASSERT_NE(r.rig.engine.find("next_level"), nullptr);
  EXPECT_TRUE(r.next()->button->enabled);
  EXPECT_FALSE(r.rig.engine.prefs().has("rated"));
}

TEST(RateUs, TheNextButtonIsDeadWhileTheQuestionIsUp) {
  RateRig r;
  r.rig.tap_on("next_level");
  EXPECT_EQ(r.rig.count(kNextTap), 0);
}

TEST(RateUs, OpensTheStorePageOfTheAdManagersPackageName) {
  RateRig r;
  eng::Object& o = r.rig.engine.create("admanager");
  MobAdsNetwork* m = o.add<MobAdsNetwork>();
  // Set before the first frame after the component is added, so the name is there before either
  // button asks for it.
  m->PackageName = "com.maker.tidyhome";
  r.rig.frames(1);
  r.rig.tap_on("rate_yes");
  r.rig.tap_on("gateok");
  EXPECT_EQ(r.rig.engine.app().opened(), std::vector<std::string>{"market://details?id=com.maker.tidyhome"});
  // The ad manager's own store button opens the same page.
  m->RateUs();
  r.rig.tap_on("gateok");
  EXPECT_EQ(r.rig.engine.app().opened().back(), "market://details?id=com.maker.tidyhome");
}

}  // namespace
