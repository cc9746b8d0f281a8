// The final scene on the game's own "finalscene", and the adverts the shell asks for, counted
// on the test-mode ads SDK behind the real ad manager of the main menu.
#include <gtest/gtest.h>

#include <string>

#include "components/BlinkEffect.h"
#include "components/ScaleBtnEffect.h"
#include "game/GameManager.h"
#include "monetisation/MobAdsNetwork.h"
#include "platform/qa/test_ads.h"
#include "shell/final.h"
#include "shell/scene1.h"
#include "test_support.h"

using eng::Object;
using testing_support::Rig;

namespace {

int copies(const Object& o, const char* cls) {
  int n = 0;
  for (auto& b : o.behaviours()) n += !b->removed() && b->class_name() == cls;
  return n;
}

bool load(Rig& r, const char* scene) {
  std::string error;
  const bool ok = r.engine.load_scene_now(scene, error);
  EXPECT_TRUE(ok) << error;
  r.frames(1);
  return ok;
}

// Interstitial shows asked of the SDK since line `from`: shown, or refused because one was up.
int interstitial_requests(const Rig& r, size_t from) {
  int n = 0;
  for (size_t i = from; i < r.lines.size(); ++i) {
    const std::string& l = r.lines[i];
    n += l.rfind("HandleInterstitialOpened event received", 0) == 0 ||
         (l.rfind("test ads: interstitial ", 0) == 0 && l.find(" not ") != std::string::npos);
  }
  return n;
}

// The main menu brings the ad manager; two seconds load every advert.
struct WithAds {
  Rig r;
  eng::TestAds sdk{r.engine};
  WithAds() {
    load(r, "main menu");
    r.frames(120);
    EXPECT_NE(MobAdsNetwork::instance(r.engine), nullptr);
  }
  void close_ad() {
    std::string error;
    ASSERT_TRUE(sdk.close_fullscreen(error)) << error;
    r.frames(2);
  }
};

}  // namespace

TEST(FinalScene, ButtonsDropInAndPulseAndLeadHomeOrToTheSelection) {
  Rig r;
  load(r, "finalscene");
  Object& home = *r.engine.find("home");
  Object& replay = *r.engine.find("replay");
  EXPECT_EQ(copies(home, "ScaleBtnEffect"), 1);
  EXPECT_EQ(copies(replay, "ScaleBtnEffect"), 1);
  r.frames(66);  // 0.1 s delay + 1 s
  EXPECT_NEAR(home.position().x, -2.320098f, 1e-4);
  EXPECT_NEAR(home.position().y, -1.629293f, 1e-4);
  r.frames(24);  // 0.5 s delay + 1 s
  EXPECT_NEAR(replay.position().x, -0.6418736f, 1e-4);
  EXPECT_NEAR(replay.position().y, -2.3f, 1e-4);
  EXPECT_NE(r.engine.find("blink")->get<BlinkEffect>(), nullptr);  // from the scene data

  final& f = *r.engine.find("Final")->get<final>();
  f.homebtn();
  r.frames(1);
  EXPECT_EQ(r.engine.scene_name(), "main menu");
  load(r, "finalscene");
  r.engine.find("Final")->get<final>()->replay();
  r.frames(1);
  EXPECT_EQ(r.engine.scene_name(), "selection");
}

TEST(FinalScene, BlinkBurstsTheStarsAndBringsTheButtonsAgainTwoSecondsLater) {
  Rig r;
  load(r, "finalscene");
  Object& stars = *r.engine.find("stars");
  stars.emitter->stop();
  final& f = *r.engine.find("Final")->get<final>();
  f.blink();
  EXPECT_TRUE(stars.emitter->is_playing());
  EXPECT_EQ(copies(*r.engine.find("blink"), "BlinkEffect"), 2);
  r.frames(119);
  EXPECT_EQ(copies(*r.engine.find("home"), "ScaleBtnEffect"), 1);
  r.frames(2);
  EXPECT_EQ(copies(*r.engine.find("home"), "ScaleBtnEffect"), 2);
  EXPECT_EQ(copies(*r.engine.find("replay"), "ScaleBtnEffect"), 2);
}

TEST(FinalScene, WithoutAnAdManagerNothingIsAskedAndNothingBreaks) {
  Rig r;
  ASSERT_EQ(MobAdsNetwork::instance(r.engine), nullptr);
  load(r, "finalscene");
  r.frames(10);
  for (const std::string& l : r.lines) EXPECT_EQ(l.rfind("error:", 0), std::string::npos) << l;
}

TEST(Adverts, TheFinalSceneAsksForExactlyOneInterstitialAndHidesTheBanner) {
  WithAds a;
  EXPECT_EQ(a.sdk.banner_shown(), std::optional<bool>(true));
  const size_t from = a.r.lines.size();
  load(a.r, "finalscene");
  a.r.frames(10);
  EXPECT_EQ(interstitial_requests(a.r, from), 1);
  EXPECT_EQ(a.sdk.fullscreen_shown(), "interstitial");
  EXPECT_EQ(a.sdk.banner_shown(), std::optional<bool>(false));
}

// The first selection after the menu asks for one; a return from a level asks for none at
// start; a full bar asks for two more.
TEST(Adverts, SelectionAsksOnceAfterTheMenuAndTwiceWhenTheBarIsFull) {
  WithAds a;
  size_t from = a.r.lines.size();
  load(a.r, "selection");
  a.r.frames(10);
  EXPECT_EQ(interstitial_requests(a.r, from), 1);
  EXPECT_EQ(a.sdk.banner_shown(), std::optional<bool>(true));
  a.close_ad();
  a.r.frames(120);  // the slot loads again

  from = a.r.lines.size();
  load(a.r, "selection");  // back from a level
  a.r.frames(10);
  EXPECT_EQ(interstitial_requests(a.r, from), 0);

  a.r.engine.find("Selection")->get<scene1>()->step1(1);
  from = a.r.lines.size();
  a.r.frames(8 * 60 + 30);
  EXPECT_TRUE(a.r.logged("lv1"));
  EXPECT_EQ(interstitial_requests(a.r, from), 2);
}
