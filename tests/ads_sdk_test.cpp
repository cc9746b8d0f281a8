// The test-mode ads SDK: events in a later frame, deterministic fill, creatives that block the
// game's taps, one full-screen ad at a time, rewards only for a video watched to the end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/qa/test_ads.h"
#include "test_support.h"

namespace {

using eng::TestAds;
using eng::TestAdsSettings;
namespace ads = eng::ads;

// The rig is declared before the SDK because members are built in that order and destroyed in
// reverse: the SDK gets a live engine and leaves it before the engine goes.
struct SdkRig {
  testing_support::Rig rig;
  TestAds sdk;
  explicit SdkRig(TestAdsSettings s = {}) : sdk(rig.engine, std::move(s)) {
    // Without this every load in the tests below would end in "failed Request configuration is not
    // for children."
    sdk.set_request_configuration({true, true, "G"});  // the game's, set by the ad manager
  }
  // Runs whole frames at 60 a second. Adding 0.5 before the cast rounds to the nearest frame, so
  // 4.9 gives 294 even if the product falls a hair below it.
  void seconds(double s) { rig.frames(static_cast<int>(s * 60 + 0.5)); }
};

// Records what an interstitial reports, in order.
struct InterstitialLog {
  std::vector<std::string> events;
  // The handlers capture this log by address, so it must stay where it is for as long as frames
  // may still raise events on the ad.
  void watch(ads::InterstitialAd& ad) {
    ad.on_loaded.subscribe(this, [this] { events.push_back("loaded"); });
    // The error's text goes into the entry, so a test can tell "No fill." from "Network error.".
    ad.on_failed_to_load.subscribe(this, [this](const ads::AdError& e) { events.push_back("failed " + e.text()); });
    ad.on_opening.subscribe(this, [this] { events.push_back("opening"); });
    ad.on_closed.subscribe(this, [this] { events.push_back("closed"); });
  }
};

// Has no handler for a failed load: such a failure shows only as a missing "loaded".
struct RewardedLog {
  std::vector<std::string> events;
  void watch(ads::RewardedAd& ad) {
    ad.on_loaded.subscribe(this, [this] { events.push_back("loaded"); });
    ad.on_opening.subscribe(this, [this] { events.push_back("opening"); });
    ad.on_failed_to_show.subscribe(this,
                                   [this](const ads::AdError& e) { events.push_back("failed to show " + e.text()); });
    ad.on_user_earned_reward.subscribe(this, [this](const ads::Reward&) { events.push_back("reward"); });
    ad.on_closed.subscribe(this, [this] { events.push_back("closed"); });
  }
};

TEST(AdsSdk, InstallsItselfForItsEngineAndLeavesOnDestruction) {
  // A bare rig, not an SdkRig, because the SDK's own lifetime is under test and must end before
  // the rig's.
  testing_support::Rig rig;
  EXPECT_EQ(ads::AdsSdk::of(rig.engine), nullptr);
  {
    TestAds sdk(rig.engine);
    EXPECT_EQ(ads::AdsSdk::of(rig.engine), &sdk);
    EXPECT_TRUE(rig.engine.input_overlay);
    EXPECT_TRUE(rig.engine.on_late_frame);
  }
  EXPECT_EQ(ads::AdsSdk::of(rig.engine), nullptr);
  EXPECT_FALSE(rig.engine.input_overlay);
  EXPECT_FALSE(rig.engine.on_late_frame);
}

TEST(AdsSdk, InitialisationCompletesInALaterFrameNeverInsideTheCall) {
  SdkRig r;
  int done = 0;
  // Counts calls instead of setting a flag, so the five extra frames below also prove that the
  // callback runs only once.
  r.sdk.initialize([&](const ads::InitializationStatus&) { ++done; });
  EXPECT_EQ(done, 0);
  r.rig.frames(1);
  EXPECT_EQ(done, 1);
  r.rig.frames(5);
  EXPECT_EQ(done, 1);
}

TEST(AdsSdk, EventsRaisedInTheFrameOfTheCallWaitForTheNextFrame) {
  // An interstitial loaded with no latency, asked for inside a frame's update, reports loaded in
  // the next frame, not in the same frame's late phase.
  SdkRig r(TestAdsSettings{1, 0, 5, {}});
  auto ad = r.sdk.create_interstitial("unit");
  InterstitialLog log;
  log.watch(*ad);
  ad->load({});
  EXPECT_TRUE(log.events.empty());
  r.rig.frames(1);
  EXPECT_EQ(log.events, std::vector<std::string>{"loaded"});
}

TEST(AdsSdk, LoadTakesTheLatencyInRealTimeWhateverTheTimeScale) {
  // The settings are, in order: the share of loads that fill, the load latency in seconds, the
  // length of a rewarded video in seconds, and the units that never fill.
  SdkRig r(TestAdsSettings{1, 0.5, 5, {}});
  // With game time stopped, a latency counted in scaled time would never run out.
  r.rig.engine.set_time_scale(0);
  auto ad = r.sdk.create_interstitial("unit");
  InterstitialLog log;
  log.watch(*ad);
  ad->load({});
  // 29 frames are 0.483 s, just short of the 0.5 s latency; the two run below make 31, or 0.517 s.
  // The frame of slack on either side of 30 keeps the test off the exact boundary.
  r.rig.frames(29);
  EXPECT_TRUE(log.events.empty());
  EXPECT_FALSE(ad->is_loaded());
  r.rig.frames(2);
  EXPECT_EQ(log.events, std::vector<std::string>{"loaded"});
  EXPECT_TRUE(ad->is_loaded());
}

struct FillCase {
  // Becomes part of the gtest case name through the generator below, so it must be unique and made
  // of letters and digits only.
  const char* name;
  double fill;
  bool online;
  std::set<std::string> unfilled;
  const char* expected;
};
// gtest finds this by argument-dependent lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class AdsSdkFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(AdsSdkFill, LoadOutcome) {
  const FillCase& c = GetParam();
  SdkRig r(TestAdsSettings{c.fill, 0.1, 5, c.unfilled});
  // Set before the load is asked for, so the offline case is offline for the whole of its latency.
  r.rig.engine.app().set_reachability(c.online ? 2 : 0);
  auto ad = r.sdk.create_interstitial("unit");
  InterstitialLog log;
  log.watch(*ad);
  ad->load({});
  // 30 frames against a latency of 6, so the outcome is in by now whichever way it goes.
  r.seconds(0.5);
  EXPECT_EQ(log.events, std::vector<std::string>{c.expected});
  // The request is recorded in all four cases, filled or failed.
  EXPECT_EQ(r.sdk.loads(), std::vector<std::string>{"interstitial unit"});
}

// Each failing case has one cause only: Offline and UnitNeverFills keep a fill of 1, so neither
// can fail by the draw.
INSTANTIATE_TEST_SUITE_P(Cases, AdsSdkFill,
                         ::testing::Values(FillCase{"FullFill", 1, true, {}, "loaded"},
                                           FillCase{"NoFill", 0, true, {}, "failed No fill."},
                                           FillCase{"Offline", 1, false, {}, "failed Network error."},
                                           FillCase{"UnitNeverFills", 1, true, {"unit"}, "failed No fill."}),
                         [](const auto& p) { return std::string(p.param.name); });

// Plays 24 loads in a fresh engine with the given seed and returns one character for each, '1' for
// loaded and '0' for failed.
std::string outcomes(uint64_t seed) {
  eng::EngineConfig cfg{TIDY_SOURCE_DIR, "", {}, seed, true};
  testing_support::Rig rig(cfg);
  TestAds sdk(rig.engine, TestAdsSettings{0.5, 0, 5, {}});
  sdk.set_request_configuration({true, true, "G"});
  std::string out;
  // Holds a reference to every ad until the function returns, so no result hangs on who else keeps
  // the ad alive.
  std::vector<std::shared_ptr<ads::InterstitialAd>> keep;
  for (int i = 0; i < 24; ++i) {
    auto ad = sdk.create_interstitial("u");
    ad->on_loaded.subscribe(&out, [&out] { out += '1'; });
    ad->on_failed_to_load.subscribe(&out, [&out](const ads::AdError&) { out += '0'; });
    ad->load({});
    keep.push_back(ad);
    // With no latency the result comes in the next frame, so each character is written before the
    // next load starts and the string is in load order.
    rig.frames(1);
  }
  rig.frames(1);
  return out;
}

TEST(AdsSdk, FillIsDeterministicUnderTheSeed) {
  const std::string a = outcomes(7);
  // One character per load: none went unreported and none reported twice.
  EXPECT_EQ(a.size(), 24u);
  EXPECT_EQ(a, outcomes(7));
  EXPECT_NE(a.find('0'), std::string::npos);  // a fill of one half both fills and fails
  EXPECT_NE(a.find('1'), std::string::npos);
  // This check and the two above rest on the sequences seeds 7 and 8 happen to give; a change to
  // how random numbers are drawn may call for other seeds.
  EXPECT_NE(a, outcomes(8));
}

TEST(AdsSdk, BannerShowsOnLoadUnlessHiddenAndItsStripSurvivesSceneLoads) {
  SdkRig r(TestAdsSettings{1, 0.2, 5, {}});
  // Three states: nullopt while no banner exists, false for one that exists but is not on screen,
  // true for one that is.
  EXPECT_EQ(r.sdk.banner_shown(), std::nullopt);
  auto banner = r.sdk.create_banner("b", ads::AdSize::SmartBanner, ads::AdPosition::Top);
  EXPECT_EQ(r.sdk.banner_shown(), false);
  banner->load({});
  r.seconds(0.5);
  EXPECT_EQ(r.sdk.banner_shown(), true);
  eng::Object* strip = r.rig.engine.find(TestAds::kBannerName);
  ASSERT_NE(strip, nullptr);
  // A strip along the top of the view, labelled, above everything.
  const eng::Camera& cam = r.rig.engine.camera();
  // The position is the strip's middle, so half its height is added to get the top edge, which
  // must meet the top of the view.
  EXPECT_NEAR(strip->position().y + strip->sprite->size.y / 2, cam.center.y + cam.half_height, 1e-4);
  EXPECT_NEAR(strip->sprite->size.x, 2 * cam.half_height * cam.aspect, 1e-4);
  ASSERT_NE(r.rig.engine.find("testad_banner_label"), nullptr);
  EXPECT_EQ(r.rig.engine.find("testad_banner_label")->text->text, "Test ad: banner");

  std::string error;
  ASSERT_TRUE(r.rig.engine.load_scene_now("fixture_other", error)) << error;
  // Looked up again by name, because the pointer taken before the scene load may no longer be
  // valid.
  EXPECT_NE(r.rig.engine.find(TestAds::kBannerName), nullptr);

  banner->hide();
  EXPECT_EQ(r.sdk.banner_shown(), false);
  EXPECT_EQ(r.rig.engine.find(TestAds::kBannerName), nullptr);  // inactive
  banner->show();
  EXPECT_EQ(r.sdk.banner_shown(), true);
  banner->destroy();
  EXPECT_EQ(r.sdk.banner_shown(), std::nullopt);
}

TEST(AdsSdk, BannerHiddenBeforeItLoadsStaysHidden) {
  SdkRig r(TestAdsSettings{1, 0.2, 5, {}});
  auto banner = r.sdk.create_banner("b", ads::AdSize::SmartBanner, ads::AdPosition::Top);
  banner->load({});
  // Comes while the load is still pending; the load that completes later must not undo it.
  banner->hide();
  r.seconds(0.5);
  EXPECT_EQ(r.sdk.banner_shown(), false);
}

// A game button under the middle of the view, whose taps the log shows.
eng::Object& game_button(testing_support::Rig& rig) {
  eng::Object& b = rig.engine.create("gamebutton");
  b.sprite = eng::Sprite{};
  b.sprite->size = {2, 2};
  b.add_box();
  // No object is called "nobody", so every tap that gets through leaves one line in the log, which
  // the tests count.
  b.button = eng::SpriteButton{true, "Tapped", "nobody", std::nullopt};
  return b;
}

const std::string kGameTap = "no receiver for message \"Tapped\": no object \"nobody\"";

TEST(AdsSdk, FullScreenAdBlocksTheGameUntilItsCloseButtonIsTapped) {
  SdkRig r(TestAdsSettings{1, 0.1, 5, {}});
  game_button(r.rig);
  r.rig.tap({0, 0});
  // Proves that the button hears taps at this spot; otherwise an unchanged count later would say
  // nothing about the ad.
  ASSERT_EQ(r.rig.count(kGameTap), 1);

  auto ad = r.sdk.create_interstitial("inter-unit");
  InterstitialLog log;
  log.watch(*ad);
  ad->load({});
  r.seconds(0.3);
  ad->show();
  // The state changes inside show() itself, while the "opening" event is looked for only after a
  // frame.
  EXPECT_EQ(r.sdk.fullscreen_shown(), "interstitial");
  r.rig.frames(1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"loaded", "opening"}));
  ASSERT_NE(r.rig.engine.find(TestAds::kFullscreenName), nullptr);
  EXPECT_EQ(r.rig.engine.find("testad_title")->text->text, "Test ad");

  r.rig.tap({0, 0});  // swallowed
  EXPECT_EQ(r.rig.count(kGameTap), 1);
  EXPECT_EQ(r.sdk.fullscreen_shown(), "interstitial");

  const auto close = r.sdk.close_button_rect();
  ASSERT_TRUE(close);
  EXPECT_GE(close->x1 - close->x0, 0.8f);  // big enough for a finger
  // The tap runs its own frames, so the ad is down and "closed" is logged with no further wait.
  r.rig.tap(close->center());
  EXPECT_EQ(r.sdk.fullscreen_shown(), "");
  EXPECT_EQ(log.events, (std::vector<std::string>{"loaded", "opening", "closed"}));
  EXPECT_EQ(r.rig.count(kGameTap), 1);  // the close tap never reached the game
  EXPECT_FALSE(ad->is_loaded());        // one show per load
  r.rig.frames(1);
  EXPECT_EQ(r.rig.engine.find(TestAds::kFullscreenName), nullptr);

  r.rig.tap({0, 0});
  EXPECT_EQ(r.rig.count(kGameTap), 2);
}

TEST(AdsSdk, CloseFullscreenTapsTheCloseButtonThroughTheInput) {
  SdkRig r(TestAdsSettings{1, 0, 5, {}});
  std::string error;
  EXPECT_FALSE(r.sdk.close_fullscreen(error));
  EXPECT_EQ(error, "no full-screen ad is shown");
  auto ad = r.sdk.create_interstitial("u");
  ad->load({});
  r.rig.frames(1);
  ad->show();
  // Success means only that the tap has been queued; the ad stays up until the input is handled.
  ASSERT_TRUE(r.sdk.close_fullscreen(error)) << error;
  EXPECT_EQ(r.sdk.fullscreen_shown(), "interstitial");  // the tap comes with the next frame
  r.rig.frames(2);
  EXPECT_EQ(r.sdk.fullscreen_shown(), "");
}

TEST(AdsSdk, OneFullScreenAdAtATime) {
  SdkRig r(TestAdsSettings{1, 0, 5, {}});
  auto first = r.sdk.create_interstitial("first");
  auto second = r.sdk.create_interstitial("second");
  auto video = r.sdk.create_rewarded("video");
  RewardedLog vlog;
  vlog.watch(*video);
  for (auto& ad : {first, second}) ad->load({});
  video->load({});
  r.rig.frames(1);
  first->show();
  second->show();
  // A refused interstitial is only logged, whereas the refused rewarded ad below also raises a
  // failed-to-show event.
  EXPECT_TRUE(r.rig.logged("test ads: interstitial second not shown: a full-screen ad is already on screen"));
  EXPECT_TRUE(second->is_loaded());  // still there for a later show
  video->show();
  r.rig.frames(1);
  EXPECT_TRUE(r.rig.logged("test ads: rewarded video not shown: a full-screen ad is already on screen"));
  EXPECT_EQ(vlog.events,
            (std::vector<std::string>{"loaded", "failed to show Another full-screen ad is already showing."}));
  // The note carries the unit of the ad on screen, so the two refused shows left the first one in
  // place.
  EXPECT_EQ(r.rig.engine.find("testad_note")->text->text, "first");
}

struct RewardCase {
  const char* name;
  double watch_seconds;  // before the close
  std::vector<std::string> expected;
};
void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class AdsSdkReward : public ::testing::TestWithParam<RewardCase> {};

TEST_P(AdsSdkReward, GrantedOnlyWhenWatchedToTheEnd) {
  const RewardCase& c = GetParam();
  SdkRig r(TestAdsSettings{1, 0, 5, {}});
  auto video = r.sdk.create_rewarded("video");
  RewardedLog log;
  log.watch(*video);
  video->load({});
  r.rig.frames(1);
  video->show();
  // The video ends at 5 s, or 300 frames: 4.9 s stops at 294 and 5.2 s at 312, one case on each
  // side of the end.
  r.seconds(c.watch_seconds);
  std::string error;
  ASSERT_TRUE(r.sdk.close_fullscreen(error));
  // Two frames are enough for the queued close tap; the third leaves room for the events that
  // follow it.
  r.rig.frames(3);
  EXPECT_EQ(log.events, c.expected);
}

// The expected lists also fix the order: the reward is reported before the close.
INSTANTIATE_TEST_SUITE_P(Cases, AdsSdkReward,
                         ::testing::Values(RewardCase{"ClosedEarly", 2, {"loaded", "opening", "closed"}},
                                           RewardCase{"ClosedJustBeforeTheEnd", 4.9, {"loaded", "opening", "closed"}},
                                           RewardCase{
                                               "WatchedToTheEnd", 5.2, {"loaded", "opening", "reward", "closed"}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AdsSdk, RewardedShownWithoutALoadFailsToShow) {
  SdkRig r;
  auto video = r.sdk.create_rewarded("video");
  RewardedLog log;
  log.watch(*video);
  video->show();
  // Even a failure known at once is held back until the next frame, never raised inside show().
  EXPECT_TRUE(log.events.empty());
  r.rig.frames(1);
  EXPECT_EQ(log.events, std::vector<std::string>{"failed to show The ad is not ready."});
  EXPECT_EQ(r.sdk.fullscreen_shown(), "");
}

TEST(AdsSdk, DestroyedAdsReportNothing) {
  SdkRig r(TestAdsSettings{1, 0.2, 5, {}});
  auto ad = r.sdk.create_interstitial("u");
  InterstitialLog log;
  log.watch(*ad);
  ad->load({});
  // Called with the 0.2 s latency still running; the wait below goes well past the moment the load
  // would have reported.
  ad->destroy();
  r.seconds(0.5);
  EXPECT_TRUE(log.events.empty());
  EXPECT_FALSE(ad->is_loaded());
}

TEST(AdsSdk, AdObjectsOutlivingTheSdkDoNothing) {
  // Declared outside the block so that it outlives the SDK, and before the rig so that it outlives
  // the engine too.
  std::shared_ptr<ads::InterstitialAd> ad;
  testing_support::Rig rig;
  {
    TestAds sdk(rig.engine, TestAdsSettings{1, 0, 5, {}});
    ad = sdk.create_interstitial("u");
    ad->load({});
    rig.frames(1);
    ad->show();
  }
  rig.frames(1);
  EXPECT_EQ(rig.engine.find(TestAds::kFullscreenName), nullptr);  // taken down with the SDK
  ad->load({});
  ad->show();
  rig.frames(2);
  EXPECT_FALSE(rig.engine.input_overlay);
}

// Adverts for children only: without the child-directed configuration nothing loads, and the
// SDK says why; each part of it counts.
TEST(AdsSdk, RefusesEveryLoadUntilTheRequestsAreForChildren) {
  // The first entry is the default; each of the others differs from the accepted {true, true, "G"}
  // in a single field, so no field can go unchecked.
  const std::vector<ads::RequestConfiguration> not_for_children = {
      {}, {false, true, "G"}, {true, false, "G"}, {true, true, "PG"}, {true, true, ""}};
  for (const ads::RequestConfiguration& config : not_for_children) {
    SCOPED_TRACE(config.text());
    testing_support::Rig rig;
    // Built directly, because SdkRig would set the accepted configuration first.
    TestAds sdk(rig.engine, TestAdsSettings{1, 0, 5, {}});
    sdk.set_request_configuration(config);
    auto ad = sdk.create_interstitial("unit");
    InterstitialLog log;
    log.watch(*ad);
    ad->load({});
    rig.frames(2);
    EXPECT_EQ(log.events, std::vector<std::string>{"failed Request configuration is not for children."});
    EXPECT_TRUE(rig.logged("test ads: refused to serve unit: the request configuration is \"" + config.text() +
                           "\", not child-directed, non-personalised, max rating G"));
  }
  // The same steps with the accepted configuration do load, which pins the refusals above on the
  // configuration alone.
  testing_support::Rig rig;
  TestAds sdk(rig.engine, TestAdsSettings{1, 0, 5, {}});
  sdk.set_request_configuration({true, true, "G"});
  auto ad = sdk.create_interstitial("unit");
  InterstitialLog log;
  log.watch(*ad);
  ad->load({});
  rig.frames(2);
  EXPECT_EQ(log.events, std::vector<std::string>{"loaded"});
}

// The banner strip takes the presses on it; beside it the game hears them as before.
TEST(AdsSdk, TheBannerTakesItsOwnTaps) {
  SdkRig r(TestAdsSettings{1, 0, 5, {}});
  eng::Object& under = r.rig.engine.create("under");
  // With a box 0.6 high this spans 2.6 to 3.2 in y, so the tap at 2.9 lands on it and, once the
  // banner is up, on the strip as well.
  under.set_position({0, 2.9f, 0});
  under.sprite = eng::Sprite{};
  eng::Collider c;
  c.size = {2, 0.6f};
  under.add_box(c);
  under.button = eng::SpriteButton{true, "GameTapped", "nobody", {}};
  const std::string heard = "no receiver for message \"GameTapped\": no object \"nobody\"";
  r.rig.tap({0, 2.9f});
  ASSERT_EQ(r.rig.count(heard), 1) << "no banner yet";
  auto banner = r.sdk.create_banner("b", ads::AdSize::SmartBanner, ads::AdPosition::Top);
  banner->load({});
  r.rig.frames(2);
  ASSERT_EQ(r.sdk.banner_shown(), std::optional<bool>(true));
  r.rig.tap({0, 2.9f});
  // The count stands still and the banner's own line appears: the press went to the strip and was
  // not passed on.
  EXPECT_EQ(r.rig.count(heard), 1);
  EXPECT_TRUE(r.rig.logged("test ads: banner tapped (a test advert opens nothing)"));
  banner->hide();
  r.rig.tap({0, 2.9f});
  EXPECT_EQ(r.rig.count(heard), 2) << "a hidden banner takes nothing";
}

// The back key closes a full-screen advert as its close button does; the game does not see it.
TEST(AdsSdk, TheBackKeyClosesTheFullScreenAdvert) {
  SdkRig r(TestAdsSettings{1, 0, 5, {}});
  auto ad = r.sdk.create_interstitial("unit");
  InterstitialLog log;
  log.watch(*ad);
  ad->load({});
  r.rig.frames(2);
  ad->show();
  r.rig.frames(2);
  ASSERT_EQ(r.sdk.fullscreen_shown(), "interstitial");
  r.rig.engine.input().push_back_key(true);
  r.rig.frames(1);
  // The SDK has taken the key out of the input, so game code asking for it in this frame finds it
  // up.
  EXPECT_FALSE(r.rig.engine.input().back_down());
  EXPECT_EQ(r.sdk.fullscreen_shown(), "");
  r.rig.frames(1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"loaded", "opening", "closed"}));
  // The same push as before, now with no ad to take it, shows that the key was withheld only while
  // the ad was up.
  r.rig.engine.input().push_back_key(true);
  r.rig.frames(1);
  EXPECT_TRUE(r.rig.engine.input().back_down()) << "with no advert up the game has the key";
}

}  // namespace
