// The level selection on the game's own "selection" scene: locks from the saved keys, the
// loading bar, the level loaded when it is full, and what a second choice or bad data does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "shell/scene1.h"
#include "test_support.h"

using eng::Object;
using testing_support::Rig;

namespace {

struct Selection {
  Rig r;
  explicit Selection(const std::vector<std::pair<const char*, int>>& saved = {}, int fps = 60) : fps_(fps) {
    for (auto& [k, v] : saved) r.engine.prefs().set_int(k, v);
    std::string error;
    EXPECT_TRUE(r.engine.load_scene_now("selection", error)) << error;
    frames(1);
  }
  Object& at(const std::string& name) {
    Object* o = r.engine.find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  scene1& script() { return *at("Selection").get<scene1>(); }
  void frames(int n) { r.frames(n, 1.0 / fps_); }
  void seconds(double s) { frames(static_cast<int>(s * fps_ + 0.5)); }
  // The scene asked for: loaded, or named by the failed load of a level scene not yet made.
  bool asked_for(const std::string& scene) const {
    if (r.engine.scene_name() == scene) return true;
    for (const std::string& l : r.lines)
      if (l.rfind("error: scene load failed", 0) == 0 && l.find("no scene \"" + scene + "\"") != std::string::npos)
        return true;
    return false;
  }
  int fps_;
};

}  // namespace

struct LockCase {
  int level;
  int saved;
  bool open;
};

class LevelLocks : public testing::TestWithParam<LockCase> {};

// 0 locks, exactly 1 opens, any other value leaves the scene's own state: locked.
TEST_P(LevelLocks, OnlyExactlyOneOpensARoom) {
  const LockCase c = GetParam();
  const std::string n = std::to_string(c.level);
  const std::string key = "level" + n + "_saves";
  Selection s({{key.c_str(), c.saved}});
  Object& lock = s.at("l" + n);
  Object& card = s.at("h" + n);
  EXPECT_EQ(lock.sprite->color, (eng::Color{1, 1, 1, c.open ? 0.0f : 1.0f}));
  EXPECT_EQ(card.button->enabled, c.open);
  s.seconds(0.5);
  if (c.open) {
    EXPECT_GT(card.local_scale().x, 1.0f);  // the open card breathes towards 1.02
  } else {
    EXPECT_EQ(card.local_scale().x, 1.0f);
  }
  EXPECT_TRUE(s.at("h1").button->enabled);  // the bedroom is always open
  // The other rooms stay locked.
  for (int other = 2; other <= 4; ++other)
    if (other != c.level) {
      EXPECT_FALSE(s.at("h" + std::to_string(other)).button->enabled) << other;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LevelLocks,
                         testing::Values(LockCase{2, 0, false}, LockCase{2, 1, true}, LockCase{2, 2, false},
                                         LockCase{3, 1, true}, LockCase{3, -1, false}, LockCase{4, 1, true},
                                         LockCase{4, 7, false}, LockCase{4, 0, false}));

TEST(LevelSelection, StartSetsTheAspectAndUsesUpTheFirstVisitAdvertFlag) {
  Selection s;  // a new run: the flag is up, as the main menu leaves it
  EXPECT_EQ(s.r.engine.camera().aspect, 1.5f);
  GameManager& gm = GameManager::Instance(s.r.engine);
  EXPECT_FALSE(gm.showQorvexAdCheck);
  std::string error;  // back from a level in the same run: the flag stays used
  ASSERT_TRUE(s.r.engine.load_scene_now("selection", error)) << error;
  s.frames(1);
  EXPECT_FALSE(gm.showQorvexAdCheck);
}

struct LoadCase {
  int level;
  std::string scene;
  std::vector<std::string> lines;  // in order
};

class LevelLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(LevelLoad, TheBarFillsForEightSecondsThenTheLevelLoads) {
  const LoadCase c = GetParam();
  Selection s({{"level2_saves", 1}, {"level3_saves", 1}, {"level4_saves", 1}});
  s.script().step1(c.level);
  EXPECT_TRUE(s.at("loading").active());
  EXPECT_EQ(GameManager::Instance(s.r.engine).lv, c.level);
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(s.at("h" + std::to_string(n)).button->enabled) << n;
  // 4.1 units at 0.5 a second from width 0: 8.2 s.
  s.seconds(8.1);
  EXPECT_FALSE(s.r.engine.scene_load_pending());
  EXPECT_EQ(s.r.engine.scene_name(), "selection");
  EXPECT_NEAR(s.at("fill").sprite->size.x, 4.05f, 0.01f);
  s.seconds(0.15);
  EXPECT_TRUE(s.asked_for(c.scene)) << c.scene;
  size_t at = 0;
  for (const std::string& want : c.lines) {
    while (at < s.r.lines.size() && s.r.lines[at] != want) ++at;
    EXPECT_LT(at, s.r.lines.size()) << "no line \"" << want << "\" in order";
  }
  EXPECT_EQ(s.r.logged("test1"), c.level == 1);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelLoad,
                         testing::Values(LoadCase{1, "bedroom", {"lv1", "test1"}}, LoadCase{2, "kitchen", {"lv2"}},
                                         LoadCase{3, "scene1", {"lv3", "3"}}, LoadCase{4, "store", {"lv4", "4"}}));

TEST(LevelSelection, TheBarGrowsByGameTimeAtAnyFrameRate) {
  for (int fps : {30, 144}) {
    Selection s({}, fps);
    s.script().step1(1);
    s.seconds(4);
    EXPECT_NEAR(s.at("fill").sprite->size.x, 2.0f, 0.5f / fps + 1e-3f) << fps;
  }
}

// A second choice while the bar fills (a tap that slipped through, a message from elsewhere)
// changes nothing: the first level loads, once.
TEST(LevelSelection, ASecondChoiceWhileLoadingChangesNothing) {
  Selection s;
  s.script().step1(1);
  s.seconds(2);
  s.script().step1(3);
  EXPECT_EQ(GameManager::Instance(s.r.engine).lv, 1);
  s.seconds(6.3);
  EXPECT_TRUE(s.asked_for("bedroom"));
  EXPECT_EQ(s.r.count("lv1"), 1);
  EXPECT_FALSE(s.r.logged("lv3"));
}

TEST(LevelSelection, ALevelNumberNoCardCarriesIsReportedAndIgnored) {
  Selection s;
  for (int bad : {0, 5, -2}) s.script().step1(bad);
  EXPECT_FALSE(s.script().Loading->active_self());
  EXPECT_FALSE(s.script().load);
  EXPECT_TRUE(s.r.logged("error: scene1 on \"Selection\": no level 5 (the level cards carry 1 to 4)"));
  EXPECT_TRUE(s.at("h1").button->enabled);
}

TEST(LevelSelection, BackKeyDoesNothingBeforeALevelIsChosenOrWhileItLoads) {
  Selection s;
  auto back = [&] {
    s.r.engine.input().push_back_key(true);
    s.r.engine.input().push_back_key(false);
    s.frames(1);
  };
  back();
  EXPECT_FALSE(s.r.engine.scene_load_pending());
  s.script().step1(1);
  s.seconds(1);
  back();
  s.frames(1);
  EXPECT_EQ(s.r.engine.scene_name(), "selection");
  EXPECT_FALSE(s.r.logged("mainmenu"));
}

TEST(LevelSelection, BackKeyAfterTheBarIsFullGoesToTheMainMenu) {
  Selection s;
  s.script().backBtn = true;  // as after a full bar whose level could not open
  s.r.engine.input().push_back_key(true);
  s.r.engine.input().push_back_key(false);
  s.frames(1);
  EXPECT_TRUE(s.r.logged("mainmenu"));
  EXPECT_EQ(s.r.engine.scene_name(), "main menu");
}
