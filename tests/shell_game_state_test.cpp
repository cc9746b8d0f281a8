// The game state record: one per run, created with its defaults on first use; and the
// preference keys the whole game shares.
#include <gtest/gtest.h>

#include <string>

#include "game/GameManager.h"
#include "shell/scene1.h"
#include "test_support.h"

// A new run's record has every default; what differs is named.
TEST(GameState, ANewRunsRecordHasTheDefaults) {
  testing_support::Rig r;
  const GameManager& g = GameManager::Instance(r.engine);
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
  EXPECT_EQ(bad, "") << "wrong defaults";
}

// One record a run: every access returns it, scene loads keep it, and the next run (a new
// engine) starts from the defaults again, whatever the last one left.
TEST(GameState, OneRecordARunKeptAcrossScenesAndNewInTheNextRun) {
  {
    testing_support::Rig r;
    GameManager& a = GameManager::Instance(r.engine);
    a.lv = 3;
    a.chair_count = 5;
    std::string error;
    ASSERT_TRUE(r.engine.load_scene_now("selection", error)) << error;
    r.frames(1);
    ASSERT_TRUE(r.engine.load_scene_now("main menu", error)) << error;
    r.frames(1);
    GameManager& b = GameManager::Instance(r.engine);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.lv, 3);
    EXPECT_EQ(b.chair_count, 5.0f);
  }
  testing_support::Rig next;
  const GameManager& fresh = GameManager::Instance(next.engine);
  EXPECT_EQ(fresh.lv, 0);
  EXPECT_EQ(fresh.chair_count, 1.0f);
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
