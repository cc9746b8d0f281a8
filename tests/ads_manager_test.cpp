// The ad manager against the test-mode SDK: initialisation and its offline retry, the banner's
// two flags, the interstitial slots and their fallbacks, the rewarded callbacks, RewardedVideo.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "monetisation/MobAdsNetwork.h"
#include "monetisation/RewardedVideo.h"
#include "platform/qa/test_ads.h"
#include "test_support.h"

namespace {

using eng::TestAds;
using eng::TestAdsSettings;

// AdMob's published test unit for banners. The rig never sets it, so the tests expect the manager
// to come up with it by itself.
const std::string kBannerUnit = "ca-app-pub-3940256099942544/6300978111";
// The published test unit for rewarded videos, likewise expected from the manager without being
// set here.
const std::string kRewardedUnit = "ca-app-pub-3940256099942544/5224354917";

// An engine, the test SDK and one manager, wired together. The SDK is built on the rig's engine,
// so rig must stay declared before sdk.
struct ManagerRig {
  testing_support::Rig rig;
  TestAds sdk;
  MobAdsNetwork* m = nullptr;

  // The default settings fill every request, take 0.5 seconds to load and ask for 5 seconds of
  // watching before a reward.
  explicit ManagerRig(TestAdsSettings s = {1, 0.5, 5, {}}, const std::function<void(MobAdsNetwork&)>& setup = {})
      : sdk(rig.engine, std::move(s)) {
    eng::Object& o = rig.engine.create("admanager");
    m = o.add<MobAdsNetwork>();
    m->PackageName = "com.tidyhome.game";
    m->InterstitialIdsP1 = {"i1a", "i1b", "i1c"};
    m->InterstitialIdsP2 = {"i2a", "i2b"};
    m->InterstitialIdsP3 = {"i3a"};
    // The setup runs after the defaults and before the first frame, so what it changes is in place
    // when the manager starts.
    if (setup) setup(*m);
  }
  // Frames run at 60 a second. Adding 0.5 rounds to the nearest frame, so a computed 0.1 seconds
  // that comes out slightly low still gives 6 frames and not 5.
  void seconds(double s) { rig.frames(static_cast<int>(s * 60 + 0.5)); }
  // Loads asked of the SDK that start with `prefix`.
  std::vector<std::string> loads(const std::string& prefix) const {
    // The prefix is cut off each match: with "interstitial i1", the load "interstitial i1a" comes
    // back as "a".
    std::vector<std::string> out;
    for (const std::string& l : sdk.loads())
      if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
  }
  std::string shown_unit() const {
    // The test advert writes its unit identifier into this object's text; with no such object the
    // answer is empty.
    eng::Object* n = rig.engine.find("testad_note");
    return n ? n->text->text : "";
  }
  void close_ad() {
    std::string error;
    // A failed assertion leaves only this helper, and the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(sdk.close_fullscreen(error)) << error;
    // The frames let the manager hear of the close before the test looks at its effects.
    rig.frames(2);
  }
};

TEST(AdManager, InitialisesAndLoadsEveryFormatInOrder) {
  ManagerRig r;
  r.rig.frames(1);
  EXPECT_EQ(MobAdsNetwork::instance(r.rig.engine), r.m);
  EXPECT_FALSE(r.m->initialized);  // the SDK answers in a later frame
  r.rig.frames(1);
  EXPECT_TRUE(r.m->initialized);
  // One request per format and slot, each slot beginning with its first identifier; the order is
  // part of what is checked.
  EXPECT_EQ(r.sdk.loads(), (std::vector<std::string>{"banner " + kBannerUnit, "interstitial i1a", "interstitial i2a",
                                                     "interstitial i3a", "rewarded " + kRewardedUnit}));
  // Longer than the 0.5 second load, so all five answers are in.
  r.seconds(1);
  EXPECT_EQ(r.sdk.banner_shown(), true);
  EXPECT_TRUE(MobAdsNetwork::shared(r.rig.engine).isBannerCreated);
  for (const char* line : {"HandleAdLoaded event received", "HandleInterstitialLoaded event received 1",
                           "HandleInterstitialLoaded event received 2", "HandleInterstitialLoaded event received 3",
                           "RewardedAdLoaded event received"})
    EXPECT_TRUE(r.rig.logged(line)) << line;
}

struct OfflineCase {
  const char* name;
  // While offline the manager looks again every 5 seconds, so the useful moments are the ones
  // around 5, 10 and 15.
  double online_at;       // seconds after the start
  double initialised_by;  // the retry that finds the internet
};
void PrintTo(const OfflineCase& c, std::ostream* os) { *os << c.name; }

class AdManagerOffline : public ::testing::TestWithParam<OfflineCase> {};

// Coming back online does nothing by itself; the next scheduled retry has to notice it. The test
// checks just before and just after that retry.
TEST_P(AdManagerOffline, InitialisedAtTheFirstRetryAfterTheInternetComesBack) {
  const OfflineCase& c = GetParam();
  ManagerRig r;
  r.rig.engine.app().set_reachability(0);
  r.rig.frames(1);  // start: offline, a retry waits
  // This flag stays true while a retry is pending and drops once initialisation has succeeded.
  EXPECT_TRUE(r.m->initializedCalled);
  r.seconds(c.online_at);
  r.rig.engine.app().set_reachability(1);
  // Stops 0.1 seconds short of the retry. For the case online at 12 the wait is 15 - 12 - 0.1 =
  // 2.9, which ends at 14.9.
  r.seconds(c.initialised_by - c.online_at - 0.1);
  EXPECT_FALSE(r.m->initialized);
  EXPECT_TRUE(r.sdk.loads().empty());
  // Carries the clock from 0.1 seconds before the retry to 0.1 after it.
  r.seconds(0.2);
  EXPECT_TRUE(r.m->initialized);
  EXPECT_FALSE(r.m->initializedCalled);
  // The same five requests as in a start that was online from the beginning.
  EXPECT_EQ(r.sdk.loads().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdManagerOffline,
                         ::testing::Values(OfflineCase{"BackBeforeTheFirstRetry", 2, 5},
                                           OfflineCase{"BackJustBeforeARetry", 4.8, 5},
                                           OfflineCase{"OfflineForTwoRetries", 12, 15}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AdManager, TimeScaleZeroDoesNotStopTheOfflineRetry) {
  ManagerRig r;
  r.rig.engine.app().set_reachability(0);
  // A paused game must not hold the retry back, so the wait has to run on unscaled time.
  r.rig.engine.set_time_scale(0);
  r.rig.frames(1);
  r.rig.engine.app().set_reachability(2);
  // Just past the first retry at 5 seconds.
  r.seconds(5.2);
  EXPECT_TRUE(r.m->initialized);
}

TEST(AdManager, PackageNameIsLoggedOrItsAbsenceIsAnError) {
  {
    ManagerRig r;
    r.rig.frames(1);
    EXPECT_TRUE(r.rig.logged("Package Name IS :com.tidyhome.game"));
    EXPECT_FALSE(r.rig.logged("error: Enter a valid package name in inspector view!"));
  }
  {
    // Only the package name is emptied, and the last check shows that this error does not stop
    // initialisation.
    ManagerRig r({}, [](MobAdsNetwork& m) { m.PackageName = ""; });
    r.rig.frames(2);
    EXPECT_TRUE(r.rig.logged("error: Enter a valid package name in inspector view!"));
    EXPECT_TRUE(r.m->initialized);  // and goes on
  }
}

TEST(AdManager, ASecondManagerIsDestroyedAtOnceAndTheFirstSurvivesSceneLoads) {
  ManagerRig r;
  r.rig.frames(2);
  eng::Object& second = r.rig.engine.create("admanager2");
  second.add<MobAdsNetwork>();
  r.rig.frames(1);
  EXPECT_EQ(r.rig.engine.find("admanager2"), nullptr);
  EXPECT_EQ(MobAdsNetwork::instance(r.rig.engine), r.m);
  std::string error;
  // Loading another scene clears ordinary objects, so finding the manager afterwards shows that it
  // was kept.
  ASSERT_TRUE(r.rig.engine.load_scene_now("fixture_other", error)) << error;
  EXPECT_NE(r.rig.engine.find("admanager"), nullptr);
  EXPECT_EQ(MobAdsNetwork::instance(r.rig.engine), r.m);
  // A single line shows that the scene load did not start the surviving manager again.
  EXPECT_EQ(r.rig.count("Package Name IS :com.tidyhome.game"), 1);
}

TEST(AdManager, WithoutAnSdkNothingIsShownAndNothingBreaks) {
  // A bare rig without TestAds, so the manager finds no SDK to talk to.
  testing_support::Rig rig;
  eng::Object& o = rig.engine.create("admanager");
  MobAdsNetwork* m = o.add<MobAdsNetwork>();
  rig.frames(2);
  m->ShowBanner();
  m->ShowInterstitialInGame();
  int failed = 0;
  // The fail callback must run within the call itself: it is counted with no frame in between.
  m->ShowRewardedAd([] {}, [&] { ++failed; });
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(m->initialized);
  // Three show requests still leave one line in the log.
  EXPECT_EQ(rig.count("no ads SDK in this build: no ads are shown"), 1);
}

// --- banner ---

enum class Op { Show, Hide };

// Each case spreads its calls over three phases of the banner's life and gives the visibility
// expected at the end. An empty list means no call in that phase.
struct BannerCase {
  const char* name;
  std::vector<Op> before_init;    // the status is only recorded
  std::vector<Op> while_loading;  // after initialisation, before the banner has loaded
  std::vector<Op> after_load;
  bool shown;
};
void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.name; }

class AdManagerBanner : public ::testing::TestWithParam<BannerCase> {};

void apply(MobAdsNetwork& m, const std::vector<Op>& ops) {
  for (Op op : ops) op == Op::Show ? m.ShowBanner() : m.HideBanner();
}

// The last call wins, whichever phase it came in, and no call at all means shown.
TEST_P(AdManagerBanner, VisibleExactlyWhenTheStatusSaysShow) {
  const BannerCase& c = GetParam();
  ManagerRig r;
  // After this frame the manager has started but the SDK has not answered; the next frame brings
  // the answer.
  r.rig.frames(1);
  apply(*r.m, c.before_init);
  r.rig.frames(1);
  ASSERT_TRUE(r.m->initialized);
  apply(*r.m, c.while_loading);
  r.seconds(1);
  // Asserted for the hidden cases too: a hidden banner is still loaded, ready for a later show.
  ASSERT_TRUE(r.rig.logged("HandleAdLoaded event received"));
  apply(*r.m, c.after_load);
  r.rig.frames(1);
  // The manager's status, the SDK, the shared flag and the scene object must all agree.
  EXPECT_EQ(r.m->statusOfBanner == MobAdsNetwork::BannerStatus::Show, c.shown);
  EXPECT_EQ(r.sdk.banner_shown(), c.shown);
  EXPECT_EQ(MobAdsNetwork::shared(r.rig.engine).isBannerCreated, c.shown);
  EXPECT_EQ(r.rig.engine.find(TestAds::kBannerName) != nullptr, c.shown);
}

// In the last case two shows come before the load and one hide after it, so the banner ends
// hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdManagerBanner,
    ::testing::Values(BannerCase{"Default", {}, {}, {}, true}, BannerCase{"ShowBeforeInit", {Op::Show}, {}, {}, true},
                      BannerCase{"HideBeforeInit", {Op::Hide}, {}, {}, false},
                      BannerCase{"ShowThenHideBeforeInit", {Op::Show, Op::Hide}, {}, {}, false},
                      BannerCase{"HideThenShowBeforeInit", {Op::Hide, Op::Show}, {}, {}, true},
                      BannerCase{"HideWhileLoading", {}, {Op::Hide}, {}, false},
                      BannerCase{"HideThenShowWhileLoading", {}, {Op::Hide, Op::Show}, {}, true},
                      BannerCase{"HiddenBeforeInitShownWhileLoading", {Op::Hide}, {Op::Show}, {}, true},
                      BannerCase{"ShowAfterLoad", {}, {}, {Op::Show}, true},
                      BannerCase{"HideAfterLoad", {}, {}, {Op::Hide}, false},
                      BannerCase{"HideThenShowAfterLoad", {}, {}, {Op::Hide, Op::Show}, true},
                      BannerCase{"HiddenBeforeLoadShownAfter", {Op::Hide}, {}, {Op::Show}, true},
                      BannerCase{"ShownBeforeLoadHiddenAfter", {Op::Show}, {Op::Show}, {Op::Hide}, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(AdManager, AFailedBannerIsDroppedAndTheNextShowLoadsAgain) {
  // Fill stays at 1, but the banner's unit is listed as unfilled, so this format alone fails.
  ManagerRig r(TestAdsSettings{1, 0.5, 5, {kBannerUnit}});
  r.seconds(1);
  EXPECT_TRUE(r.rig.logged("HandleFailedToReceiveAd event received with message: No fill."));
  EXPECT_FALSE(MobAdsNetwork::shared(r.rig.engine).isBannerCreated);
  EXPECT_EQ(MobAdsNetwork::shared(r.rig.engine).bannerView, nullptr);
  // No value means that there is no banner at all, whereas false would mean one that exists but is
  // hidden.
  EXPECT_EQ(r.sdk.banner_shown(), std::nullopt);
  r.seconds(10);
  EXPECT_EQ(r.loads("banner ").size(), 1u);  // nothing retried by itself

  // With the refusal lifted, the show request finds no banner view and has to load one: 1 failed
  // load + 1 new one = 2.
  r.sdk.settings().unfilled_units.clear();
  r.m->ShowBanner();
  r.seconds(1);
  EXPECT_EQ(r.loads("banner ").size(), 2u);
  EXPECT_EQ(r.sdk.banner_shown(), true);
  EXPECT_TRUE(MobAdsNetwork::shared(r.rig.engine).isBannerCreated);
}

// --- interstitial slots ---

TEST(AdManager, NoFillWalksTheIdentifiersOncePerPassWithPauses) {
  // A fill of 0 makes every load fail, which drives each slot through its whole list.
  ManagerRig r(TestAdsSettings{0, 0.5, 5, {}});
  r.rig.frames(2);
  EXPECT_EQ(r.loads("interstitial i1"), std::vector<std::string>{"a"});
  // The load fails after 0.5 seconds and moves the counter to the second identifier, but the
  // request for it is held back by a pause.
  r.seconds(0.6);  // the first failure; the next try waits
  EXPECT_EQ(r.loads("interstitial i1"), std::vector<std::string>{"a"});
  EXPECT_EQ(r.m->interstitialCounterP1, 1);
  // Long enough for the pause to end and for "b" to be asked, yet too short for "c".
  r.seconds(3.0);
  EXPECT_EQ(r.loads("interstitial i1"), (std::vector<std::string>{"a", "b"}));
  r.seconds(30);
  // Thirty seconds would leave room for many more tries, so the lists show that a pass ends after
  // the last identifier.
  EXPECT_EQ(r.loads("interstitial i1"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(r.loads("interstitial i2"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.loads("interstitial i3"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(r.m->interstitialCounterP1, 0);  // 2 wraps to 0
  // One failure for each identifier: three in slot 1 and two in slot 2.
  EXPECT_EQ(r.rig.count("HandleInterstitialFailedToLoad event received with message 1: No fill."), 3);
  EXPECT_EQ(r.rig.count("HandleInterstitialFailedToLoad event received with message 2: No fill."), 2);

  // A show request starts a new pass from the slot's counter.
  r.m->ShowInterstitial1();
  r.seconds(30);
  // The counter had wrapped to 0, so the second pass begins at "a" again.
  EXPECT_EQ(r.loads("interstitial i1"), (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
  EXPECT_EQ(r.sdk.fullscreen_shown(), "");
}

TEST(AdManager, FirstTwoIdentifiersFailTheThirdLoadsAndTheCounterReturnsToZero) {
  // General fill is on and only the first two identifiers are refused, so the pass goes a, b, c
  // and stops at the first success.
  ManagerRig r(TestAdsSettings{1, 0.5, 5, {"i1a", "i1b"}});
  r.seconds(10);
  EXPECT_EQ(r.loads("interstitial i1"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(r.rig.logged("HandleInterstitialLoaded event received 1"));
  // A successful load resets the counter too, not only the end of a failed pass.
  EXPECT_EQ(r.m->interstitialCounterP1, 0);
  r.m->ShowInterstitial1();
  EXPECT_EQ(r.sdk.fullscreen_shown(), "interstitial");
  // The loaded advert is the one shown, although the counter already points back at the first
  // identifier.
  EXPECT_EQ(r.shown_unit(), "i1c");
}

TEST(AdManager, OfflineFailuresWaitForTheNextShowRequest) {
  ManagerRig r;
  r.rig.frames(1);  // initialisation asked for online; the loads follow offline
  // Set between the request to initialise and the SDK's answer, so the first loads go out without
  // a connection.
  r.rig.engine.app().set_reachability(0);
  r.seconds(20);
  // Unlike a missing fill, a network error starts no timed retry: 20 seconds pass without another
  // request.
  EXPECT_EQ(r.loads("interstitial i1"), std::vector<std::string>{"a"});
  EXPECT_TRUE(r.rig.logged("HandleInterstitialFailedToLoad event received with message 1: Network error."));
  r.m->ShowInterstitial1();  // still offline: nothing
  r.seconds(1);
  EXPECT_EQ(r.loads("interstitial i1").size(), 1u);
  r.rig.engine.app().set_reachability(2);
  r.m->ShowInterstitial1();  // not loaded yet: loads
  r.seconds(1);
  // The failure had moved the counter on, so the next request uses "b" and not "a".
  EXPECT_EQ(r.loads("interstitial i1"), (std::vector<std::string>{"a", "b"}));
  r.m->ShowInterstitial1();
  EXPECT_EQ(r.shown_unit(), "i1b");
}

TEST(AdManager, AnEmptyIdentifierListTurnsTheSlotOffAndSaysSoOnce) {
  // The list is emptied before the manager starts, so slot 3 has nothing to ask for.
  ManagerRig r({}, [](MobAdsNetwork& m) { m.InterstitialIdsP3.clear(); });
  r.seconds(1);
  // Repeated requests to a slot that is off must not repeat the message.
  for (int i = 0; i < 3; ++i) r.m->ShowInterstitial3();
  r.seconds(10);
  EXPECT_TRUE(r.loads("interstitial i3").empty());
  EXPECT_EQ(r.rig.count("Interstitial slot 3 has no ad-unit identifiers: slot off"), 1);
  EXPECT_EQ(r.sdk.fullscreen_shown(), "");
}

TEST(AdManager, ShowInterstitialInGameAlternatesSlotsAndAClosedSlotLoadsAgain) {
  ManagerRig r;
  r.seconds(1);
  r.m->ShowInterstitialInGame();
  // The counter holds the slot for the next call: it goes from 1 to 2 here and back to 1 after
  // slot 2.
  EXPECT_EQ(r.m->adCounter, 2);
  EXPECT_EQ(r.shown_unit(), "i1a");
  r.close_ad();
  EXPECT_TRUE(r.rig.logged("HandleInterstitialOpened event received 1"));
  EXPECT_TRUE(r.rig.logged("HandleInterstitialClosed event received 1"));
  // The close itself triggers the reload, and the counter stood at 0, so the same identifier is
  // asked again.
  EXPECT_EQ(r.loads("interstitial i1"), (std::vector<std::string>{"a", "a"}));
  r.m->ShowInterstitialInGame();
  EXPECT_EQ(r.m->adCounter, 1);
  EXPECT_EQ(r.shown_unit(), "i2a");
  r.close_ad();
  // Slot 1's reload needs 0.5 seconds; without this wait the next call would find it still
  // loading.
  r.seconds(1);
  r.m->ShowInterstitialInGame();
  EXPECT_EQ(r.shown_unit(), "i1a");
}

TEST(AdManager, ShowInterstitialInGameTwiceInARowShowsSlotOneThenAsksSlotTwo) {
  ManagerRig r;
  r.seconds(1);
  r.m->ShowInterstitialInGame();
  r.m->ShowInterstitialInGame();  // slot 2 is refused by the SDK: slot 1 is up
  // The turn passes on even when the SDK refuses the advert: 1, 2, then 1 again.
  EXPECT_EQ(r.m->adCounter, 1);
  EXPECT_EQ(r.shown_unit(), "i1a");
  EXPECT_TRUE(r.rig.logged("test ads: interstitial i2a not shown: a full-screen ad is already on screen"));
}

TEST(AdManager, AShowRequestForTheSlotOnScreenLeavesItThere) {
  ManagerRig r;
  r.seconds(1);
  r.m->ShowInterstitial1();
  r.rig.frames(1);
  r.m->ShowInterstitial1();
  r.rig.frames(1);
  EXPECT_EQ(r.sdk.fullscreen_shown(), "interstitial");
  // Asking for a slot that is on screen must not start a second load; that comes only with the
  // close.
  EXPECT_EQ(r.loads("interstitial i1").size(), 1u);
  r.close_ad();
  EXPECT_EQ(r.loads("interstitial i1").size(), 2u);
  r.seconds(1);
  r.m->ShowInterstitial1();
  EXPECT_EQ(r.sdk.fullscreen_shown(), "interstitial");
}

// --- rewarded video ---

struct RewardedCase {
  const char* name;
  // Here fill is 1 or 0: a 0 leaves no video ready when the show request comes.
  TestAdsSettings settings;
  // Applied just before the show request, after the first load has had its second: 0 is offline, 1
  // carrier data, 2 another connection.
  int reachability;
  double watch;  // seconds before the close; < 0: no video is shown
  // How many times each callback must have run by the end; both are 0 for a video closed too
  // early.
  int success, fail;
  size_t rewarded_loads;  // by the end, the first one included
};
void PrintTo(const RewardedCase& c, std::ostream* os) { *os << c.name; }

class AdManagerRewarded : public ::testing::TestWithParam<RewardedCase> {};

// Success needs the full watch, failure means that no video could be shown, and an early close
// runs neither.
TEST_P(AdManagerRewarded, AtMostOneCallbackRunsOnce) {
  const RewardedCase& c = GetParam();
  ManagerRig r(c.settings);
  r.seconds(1);
  r.rig.engine.app().set_reachability(c.reachability);
  int success = 0, fail = 0;
  r.m->ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  if (c.watch >= 0) {
    ASSERT_EQ(r.sdk.fullscreen_shown(), "rewarded");
    // The reward takes 5 seconds, so 5.5 earns it and 1 does not.
    r.seconds(c.watch);
    r.close_ad();
    EXPECT_TRUE(r.rig.logged("RewardedAdClosed event received"));
  }
  r.seconds(1);
  EXPECT_EQ(success, c.success);
  EXPECT_EQ(fail, c.fail);
  // A close, or a request that finds nothing ready while online, asks for one more load, giving 2;
  // offline the count stays at 1.
  EXPECT_EQ(r.loads("rewarded ").size(), c.rewarded_loads);
  // Both callbacks must be dropped even when neither ran, as after an early close.
  EXPECT_FALSE(r.m->successAction);
  EXPECT_FALSE(r.m->failAction);

  // A later video shown without callbacks never runs the old ones.
  r.rig.engine.app().set_reachability(2);
  // Lets the cases that began without fill load a video from here on.
  r.sdk.settings().fill = 1;
  r.m->ShowRewardedAd();
  r.seconds(1);
  // Whether a video is up depends on what the case left loaded, so the watch and the close are
  // conditional.
  if (r.sdk.fullscreen_shown() == "rewarded") {
    // Past the 5 seconds, so a reward is earned; a success callback left over from before would be
    // counted now.
    r.seconds(6);
    r.close_ad();
  }
  EXPECT_EQ(success, c.success);
  EXPECT_EQ(fail, c.fail);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdManagerRewarded,
                         ::testing::Values(RewardedCase{"WatchedToTheEnd", {1, 0.5, 5, {}}, 2, 5.5, 1, 0, 2},
                                           RewardedCase{"ClosedEarly", {1, 0.5, 5, {}}, 2, 1, 0, 0, 2},
                                           RewardedCase{"NotLoadedOnline", {0, 0.5, 5, {}}, 2, -1, 0, 1, 2},
                                           RewardedCase{"NotLoadedOnCarrierData", {0, 0.5, 5, {}}, 1, -1, 0, 1, 2},
                                           RewardedCase{"NotLoadedOffline", {0, 0.5, 5, {}}, 0, -1, 0, 1, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AdManager, RewardedShowWhileAnInterstitialIsUpFailsOnce) {
  ManagerRig r;
  r.seconds(1);
  // Takes up the screen, so the rewarded video that follows is loaded but cannot be shown.
  r.m->ShowInterstitial1();
  int success = 0, fail = 0;
  r.m->ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  EXPECT_EQ(fail, 0);  // the SDK reports in a later frame
  r.rig.frames(1);
  EXPECT_EQ(fail, 1);
  EXPECT_TRUE(
      r.rig.logged("RewardedAdFailedToShow event received with message: Another full-screen ad is already showing."));
  // The refused video is given up and replaced: the first load plus this one.
  EXPECT_EQ(r.loads("rewarded ").size(), 2u);  // a new video loads
  r.close_ad();
  r.seconds(1);
  // The replacement is watched to the end without callbacks; the unchanged counts below show that
  // the earlier pair was let go.
  r.m->ShowRewardedAd();
  r.seconds(6);
  r.close_ad();
  EXPECT_EQ(success, 0);
  EXPECT_EQ(fail, 1);
}

TEST(AdManager, RewardedShowWithoutCallbacksWhenNotReadyLogs) {
  ManagerRig r(TestAdsSettings{0, 0.5, 5, {}});
  r.seconds(1);
  // With no fail callback to run, the log line is the only sign that nothing was ready.
  r.m->ShowRewardedAd();
  EXPECT_TRUE(r.rig.logged("Rewarded ad is not ready yet"));
}

TEST(AdManager, RateUsOpensTheStorePageOfThePackageOnceTheGateIsPassed) {
  ManagerRig r;
  r.rig.frames(1);
  r.m->RateUs();
  // RateUs alone opens nothing; the store link waits until the gate has been confirmed.
  EXPECT_TRUE(r.rig.engine.app().opened().empty());
  r.rig.tap_on("gateok");
  EXPECT_EQ(r.rig.engine.app().opened(), std::vector<std::string>{"market://details?id=com.tidyhome.game"});
}

TEST(AdManager, AsksForAdvertsForChildrenBeforeTheFirstRequest) {
  ManagerRig r;
  r.rig.frames(60);
  // Exactly one configuration for the whole start, however many loads follow it.
  EXPECT_EQ(r.rig.count("ads request configuration: child-directed, non-personalised, max rating G"), 1);
  // The test SDK logs a line with this beginning when it refuses a request, so no line may start
  // that way.
  for (const std::string& l : r.rig.lines) EXPECT_NE(l.rfind("test ads: refused", 0), 0u) << l;
  EXPECT_TRUE(r.rig.logged("HandleInterstitialLoaded event received 1"));
}

TEST(AdManager, TheMusicDucksWhileAFullScreenAdvertIsUp) {
  ManagerRig r;
  r.rig.frames(60);
  // 1 is the undimmed level, checked first so that the later change can only come from the advert.
  ASSERT_EQ(r.rig.engine.audio().music_duck(), 1.0f);
  r.m->ShowInterstitial1();
  r.rig.frames(2);
  ASSERT_EQ(r.sdk.fullscreen_shown(), "interstitial");
  EXPECT_EQ(r.rig.engine.audio().music_duck(), MobAdsNetwork::kMusicUnderAds);
  std::string why;
  ASSERT_TRUE(r.sdk.close_fullscreen(why)) << why;
  // The level must return through the close alone, with no further call to the manager.
  r.rig.frames(3);
  EXPECT_EQ(r.rig.engine.audio().music_duck(), 1.0f);
}

// --- RewardedVideo ---

RewardedVideo* add_video(testing_support::Rig& rig, const std::string& name, int scene) {
  RewardedVideo* v = rig.engine.create(name).add<RewardedVideo>();
  // Set before any frame runs, so the copy already has its scene when it starts.
  v->activeScene = scene;
  return v;
}

TEST(RewardedVideoTest, LoadsASecondAfterTheFirstCopyStartsAndOnlyOnce) {
  testing_support::Rig rig;
  TestAds sdk(rig.engine, TestAdsSettings{1, 0.5, 5, {}});
  add_video(rig, "v1", RewardedVideo::MainMenu);
  // Half a second in, the one second delay is still running, so neither a load nor the flag may
  // appear.
  rig.frames(30);
  EXPECT_TRUE(sdk.loads().empty());
  EXPECT_FALSE(RewardedVideo::shared(rig.engine).FirstTimeFlag);
  // 30 + 35 = 65 frames, just past the 60 that make up the delay.
  rig.frames(35);
  EXPECT_EQ(sdk.loads(), std::vector<std::string>{"rewarded " + kRewardedUnit});
  EXPECT_TRUE(RewardedVideo::shared(rig.engine).FirstTimeFlag);
  // The flag is shared by all copies of the run, so this one finds the load already done and asks
  // for nothing.
  add_video(rig, "v2", RewardedVideo::Selection);
  rig.frames(120);
  EXPECT_EQ(sdk.loads().size(), 1u);
  EXPECT_TRUE(rig.logged("RewardedAdLoaded event received"));
}

TEST(RewardedVideoTest, ACopyDisabledBeforeItsLoadLeavesTheLoadToTheNext) {
  testing_support::Rig rig;
  TestAds sdk(rig.engine, TestAdsSettings{1, 0.5, 5, {}});
  RewardedVideo* v1 = add_video(rig, "v1", RewardedVideo::MainMenu);
  rig.frames(30);
  // Disabled at frame 30, halfway through the delay, which must cancel the load and leave the
  // shared flag unset.
  v1->set_enabled(false);
  rig.frames(60);
  EXPECT_FALSE(RewardedVideo::shared(rig.engine).FirstTimeFlag);
  add_video(rig, "v2", RewardedVideo::Selection);
  // The second copy waits out its own full second, 60 of these 70 frames, before it makes the only
  // load.
  rig.frames(70);
  EXPECT_TRUE(RewardedVideo::shared(rig.engine).FirstTimeFlag);
  EXPECT_EQ(sdk.loads().size(), 1u);
}

TEST(RewardedVideoTest, OnlyEnabledCopiesHearTheRewardAndNoReloadFollowsTheClose) {
  testing_support::Rig rig;
  TestAds sdk(rig.engine, TestAdsSettings{1, 0.5, 5, {}});
  RewardedVideo* menu = add_video(rig, "v1", RewardedVideo::MainMenu);
  // One second of delay and half a second of loading fit into these two seconds, so the video is
  // ready.
  rig.frames(120);
  RewardedVideo* level = add_video(rig, "v2", RewardedVideo::Level);
  rig.frames(1);
  // Two copies exist, but only the level's may still react; the menu's would log "MM" where the
  // level's logs "LS".
  menu->set_enabled(false);
  level->ShowRewardedAd();
  // Six seconds, one more than the reward needs.
  rig.frames(6 * 60);
  std::string error;
  ASSERT_TRUE(sdk.close_fullscreen(error));
  rig.frames(2);
  EXPECT_TRUE(rig.logged("onSuccess: LS"));
  EXPECT_FALSE(rig.logged("onSuccess: MM"));
  EXPECT_EQ(rig.count("RewardedAdClosed event received"), 1);
  rig.frames(120);
  // Unlike MobAdsNetwork, this class does not load again after a close, so the next show finds
  // nothing ready.
  EXPECT_EQ(sdk.loads().size(), 1u);
  level->ShowRewardedAd();
  EXPECT_TRUE(rig.logged("Rewarded ad is not ready yet"));
}

}  // namespace
