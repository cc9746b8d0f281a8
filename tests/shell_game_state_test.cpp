// The game state record: one per process, created with its defaults on first use; and the
// preference keys every Part of the game shares.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/GameManager.h"
#include "shell/scene1.h"
#include "test_support.h"

namespace {

// Checks every default of a record that nobody has touched; prints what differs.
[[noreturn]] void check_fresh_record_and_exit() {
  const GameManager& g = GameManager::Instance();
  std::string bad;
  auto want = [&](bool ok, const char* what) {
    if (!ok) bad += std::string(what) + " ";
  };
  want(g.texture == 0, "texture");
  want(g.link.empty(), "link");
  want(g.boolyesno.empty(), "boolyesno");
  want(g.currentaddnumber == 0, "currentaddnumber");
  want(g.lv == 0, "lv");
  want(!g.spunchcamod && !g.spunchfloor, "spunch flags");
  want(!g.platebool && !g.gcupbool && !g.wcupbool && !g.bcupbool && !g.chamchabool && !g.jugbool, "kitchen flags");
  want(g.chair_count == 1.0f, "chair_count");
  want(g.bottle_count == 1.0f, "bottle_count");
  want(!g.screwbool && !g.boolnut1 && !g.boolnut2 && !g.boolnut3 && !g.boolnut4, "store flags");
  want(g.germcount == 8.0f, "germcount");
  want(g.showQorvexAdCheck, "showQorvexAdCheck");
  std::fprintf(stderr, "%s", bad.empty() ? "fresh record as expected" : ("wrong defaults: " + bad).c_str());
  std::exit(bad.empty() ? 0 : 1);
}

}  // namespace

// The first access in a process yields the defaults. Other tests of this binary change the
// record, so the check runs in a process of its own (the threadsafe style starts the test
// binary anew, and this test touches the record only inside the child).
TEST(GameState, FirstAccessInAProcessYieldsTheDefaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(check_fresh_record_and_exit(), testing::ExitedWithCode(0), "fresh record as expected");
}

TEST(GameState, EveryAccessReturnsTheSameRecordAndItSurvivesEngines) {
  GameManager& a = GameManager::Instance();
  {
    testing_support::Rig r;
    a.lv = 3;
    a.chair_count = 5;
  }
  testing_support::Rig again;  // a new engine, as after a scene load: the record stays
  GameManager& b = GameManager::Instance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(b.lv, 3);
  EXPECT_EQ(b.chair_count, 5.0f);
  b.lv = 0;
  b.chair_count = 1;
}

TEST(GameState, PreferenceKeysAreTheSavedNamesAndUnwrittenKeysReadZero) {
  EXPECT_STREQ(PrefKeys::level2_saves, "level2_saves");
  EXPECT_STREQ(PrefKeys::level3_saves, "level3_saves");
  EXPECT_STREQ(PrefKeys::level4_saves, "level4_saves");
  EXPECT_STREQ(PrefKeys::rateUsCheck, "rateUsCheck");
  EXPECT_STREQ(PrefKeys::rated, "rated");
  EXPECT_STREQ(scene1::level2_saves, "level2_saves");
  EXPECT_STREQ(scene1::level3_saves, "level3_saves");
  EXPECT_STREQ(scene1::level4_saves, "level4_saves");
  testing_support::Rig r;
  for (const char* k :
       {PrefKeys::level2_saves, PrefKeys::level3_saves, PrefKeys::level4_saves, PrefKeys::rateUsCheck, PrefKeys::rated})
    EXPECT_EQ(r.engine.prefs().get_int(k), 0) << k;
}
