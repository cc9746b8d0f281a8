/*
 * Keeps the game's adverts loaded and shows them when a scene asks. Control runs from awake, which
 * lets one copy survive, through start and InitializeAds to OnInitializationComplete, which makes
 * the first requests. From then on the SDK's events drive the handlers, and these load
 * replacements or retry. The ad objects sit in Shared, reached through run(), while counters,
 * flags and callbacks are members of the behaviour. The three interstitials share one set of
 * methods, told apart by a slot number. Handlers are subscribed under this, so they must come off
 * before the behaviour goes.
 */
#include "monetisation/MobAdsNetwork.h"

#include <string>

#include "monetisation/ParentGate.h"

using eng::ads::AdError;

TIDY_REGISTER(MobAdsNetwork);

MobAdsNetwork::Shared& MobAdsNetwork::shared(eng::Engine& engine) { return engine.services().get<Shared>(); }

MobAdsNetwork* MobAdsNetwork::instance(eng::Engine& engine) {
  const Shared* s = engine.services().find<Shared>();
  // Null both when the run has no Shared record and when the record holds no manager.
  return s ? s->instance : nullptr;
}

void MobAdsNetwork::reflect(eng::Reflect<MobAdsNetwork>& r) {
  r.method("ShowBanner", &MobAdsNetwork::ShowBanner);
  r.method("HideBanner", &MobAdsNetwork::HideBanner);
  r.method("ShowInterstitialInGame", &MobAdsNetwork::ShowInterstitialInGame);
  r.method("ShowInterstitial1", &MobAdsNetwork::ShowInterstitial1);
  r.method("ShowInterstitial2", &MobAdsNetwork::ShowInterstitial2);
  r.method("ShowInterstitial3", &MobAdsNetwork::ShowInterstitial3);
  // The cast picks the overload without callbacks; the bare name would be ambiguous.
  r.method("ShowRewardedAd", static_cast<void (MobAdsNetwork::*)()>(&MobAdsNetwork::ShowRewardedAd));
  r.method("RateUs", &MobAdsNetwork::RateUs);
  r.field("BannerID", &MobAdsNetwork::BannerID);
  r.field("RewardedVideoId", &MobAdsNetwork::RewardedVideoId);
  r.field("PackageName", &MobAdsNetwork::PackageName);
  r.field("InterstitialIdsP1", &MobAdsNetwork::InterstitialIdsP1);
  r.field("InterstitialIdsP2", &MobAdsNetwork::InterstitialIdsP2);
  r.field("InterstitialIdsP3", &MobAdsNetwork::InterstitialIdsP3);
  r.field("bannerUsed", &MobAdsNetwork::bannerUsed);
  r.field("intersitial1Used", &MobAdsNetwork::intersitial1Used);
  r.field("intersitial2Used", &MobAdsNetwork::intersitial2Used);
  r.field("intersitial3Used", &MobAdsNetwork::intersitial3Used);
  r.field("rewardedAdUsed", &MobAdsNetwork::rewardedAdUsed);
}

MobAdsNetwork::~MobAdsNetwork() {
  Shared& s = run();
  // A duplicate turned away by awake also ends here. It must leave at this point, or it would tear
  // down the surviving manager's adverts.
  if (s.instance != this) return;
  DuckMusic(false);
  // The manager goes: forget the shared ad objects (the SDK removes its own creatives), whose
  // handlers call into this behaviour.
  if (s.bannerView) {
    s.bannerView->on_loaded.unsubscribe(this);
    s.bannerView->on_failed_to_load.unsubscribe(this);
    s.bannerView->on_opening.unsubscribe(this);
    s.bannerView->on_closed.unsubscribe(this);
  }
  // Handlers come off before the resets below, because both helpers reach the adverts through the
  // shared pointers and find nothing once these are empty.
  for (int n = 1; n <= 3; ++n) UnsubscribeInterstitial(n);
  RemoveRewardedEvents();
  s.bannerView.reset();
  s.interstitial1.reset();
  s.interstitial2.reset();
  s.interstitial3.reset();
  s.rewardedAd.reset();
  s.isBannerCreated = false;
  s.instance = nullptr;
}

// --- creation and start ---

void MobAdsNetwork::awake() {
  // The first copy to wake stays for the run; a copy from a later scene removes its own object and
  // does not register.
  if (run().instance) {
    engine().destroy(object());
    return;
  }
  engine().dont_destroy_on_load(object());
  run().instance = this;
}

// Each call passes a fixed level, 0.5 under an advert and 1.0 otherwise, so repeated calls do not
// add up.
void MobAdsNetwork::DuckMusic(bool under_ad) { engine().audio().set_music_duck(under_ad ? kMusicUnderAds : 1.0f); }

const eng::ads::RequestConfiguration& MobAdsNetwork::ChildRequests() {
  static const eng::ads::RequestConfiguration config{true, true, "G"};
  return config;
}

void MobAdsNetwork::start() {
  // Read through the registered instance, which awake must have set, as it is not tested here.
  // This stays true until the SDK has reported completion.
  const bool first = !run().instance->initialized;
  // Before any request: every advert of the game is for children (and logged once a run).
  if (eng::ads::AdsSdk* ads = sdk(); ads && first) {
    ads->set_request_configuration(ChildRequests());
    engine().log().info("ads request configuration: " + ChildRequests().text());
  }
  if (first) {
    if (PackageName.empty()) engine().log().error("Enter a valid package name in inspector view!");
    else engine().log().info("Package Name IS :" + PackageName);
  }
  // The counters begin at -1, which is no valid index; 0 makes each slot start with its first
  // identifier. adCounter 1 gives slot 1 the first in-game turn.
  interstitialCounterP1 = 0;
  interstitialCounterP2 = 0;
  interstitialCounterP3 = 0;
  adCounter = 1;
  InitializeAds();
}

eng::ads::AdsSdk* MobAdsNetwork::sdk() const { return eng::ads::AdsSdk::of(engine()); }

bool MobAdsNetwork::online() const { return engine().app().reachability() != 0; }

// Narrower than online(): only codes 1 and 2 pass here, while online() takes any non-zero code.
// Show requests and interstitial retries test this one, initialisation tests online().
bool MobAdsNetwork::InternetByCarrierOrLan() const {
  const int r = engine().app().reachability();
  return r == 1 || r == 2;
}

std::string MobAdsNetwork::StorePackageName(eng::Engine& engine) {
  if (const MobAdsNetwork* ads = instance(engine); ads && !ads->PackageName.empty()) return ads->PackageName;
  return engine.app().identifier;
}

// --- initialisation ---

void MobAdsNetwork::InitializeAds() {
  if (initialized) return;
  eng::ads::AdsSdk* ads = sdk();
  if (!ads) {
    if (!noSdkLogged_) engine().log().info("no ads SDK in this build: no ads are shown");
    noSdkLogged_ = true;
    return;
  }
  if (online()) {
    // The completion may come after this behaviour is gone: look it up again by its serial.
    eng::World& world = engine().world();
    const uint64_t me = serial();
    ads->initialize([&world, me](const eng::ads::InitializationStatus&) {
      if (auto* self = dynamic_cast<MobAdsNetwork*>(world.behaviour(me))) self->OnInitializationComplete();
    });
    ads->set_ios_app_pause_on_background(true);
    return;
  }
  if (initializedCalled) return;  // a retry is already waiting
  initializedCalled = true;
  start_routine(RetryInitialization());
}

eng::Routine MobAdsNetwork::RetryInitialization() {
  co_await eng::wait_real(kOfflineRetrySeconds);
  // Cleared before the new attempt. If the device is still offline, InitializeAds would otherwise
  // see the flag, take this retry for one still waiting, and the chain would end.
  initializedCalled = false;
  InitializeAds();
}

void MobAdsNetwork::OnInitializationComplete() {
  // A repeated completion stops here, so the first requests are made once.
  if (initialized) return;
  initialized = true;
  if (bannerUsed) RequestBanner();
  if (intersitial1Used) {
    // The pass is opened before the load, because a failure counts passLeft down and would find no
    // tries left.
    StartPass(1);
    LoadInterstitial1(0);
  }
  if (intersitial2Used) {
    StartPass(2);
    LoadInterstitial2(0);
  }
  if (intersitial3Used) {
    StartPass(3);
    LoadInterstitial3(0);
  }
  if (rewardedAdUsed) CreateAndLoadRewardedAd();
}

eng::ads::AdRequest MobAdsNetwork::CreateAdRequest() const { return eng::ads::AdRequest::Builder().build(); }

// --- banner ---

void MobAdsNetwork::RequestBanner() {
  // A reference into Shared, so assigning to it below replaces the run's banner and not a local
  // copy.
  std::shared_ptr<eng::ads::BannerView>& banner = run().bannerView;
  eng::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  if (banner) {
    banner->destroy();
    banner.reset();
  }
  banner = ads->create_banner(BannerID, eng::ads::AdSize::SmartBanner, eng::ads::AdPosition::Top);
  banner->on_loaded.subscribe(this, [this] { HandleAdLoaded(); });
  banner->on_failed_to_load.subscribe(this, [this](const AdError& e) { HandleFailedToReceiveAd(e); });
  banner->on_opening.subscribe(this, [this] { engine().log().info("HandleAdOpened event received"); });
  banner->on_closed.subscribe(this, [this] { engine().log().info("HandleAdClosed event received"); });
  // Loading starts after the handlers are attached, so that the loaded or failed event has someone
  // to report to.
  banner->load(CreateAdRequest());
  // Set while the load is still under way. A ShowBanner in that time then does nothing more, and a
  // HideBanner still takes effect; HandleAdLoaded settles the flag when the view arrives.
  run().isBannerCreated = true;
}

void MobAdsNetwork::ShowBanner() {
  statusOfBanner = BannerStatus::Show;
  // Before initialisation only the wish is kept. HandleAdLoaded reads it once the first banner has
  // loaded.
  if (!initialized) return;
  if (!run().bannerView) {
    RequestBanner();
    return;
  }
  if (!run().isBannerCreated) {
    run().isBannerCreated = true;
    run().bannerView->show();
  }
}

void MobAdsNetwork::HideBanner() {
  // Recorded even if nothing is on screen, so a banner still loading is hidden on arrival.
  statusOfBanner = BannerStatus::Hide;
  if (initialized && run().isBannerCreated) {
    run().isBannerCreated = false;
    if (run().bannerView) run().bannerView->hide();
  }
}

void MobAdsNetwork::HandleAdLoaded() {
  std::shared_ptr<eng::ads::BannerView>& banner = run().bannerView;
  engine().log().info("HandleAdLoaded event received");
  if (!banner) return;
  // The view follows what the scenes last asked for, and the flag follows the view.
  if (statusOfBanner == BannerStatus::Hide) {
    banner->hide();
    // With the flag cleared, the next ShowBanner calls show() on this loaded view instead of
    // taking it for visible.
    run().isBannerCreated = false;
  } else {
    banner->show();
    run().isBannerCreated = true;
  }
}

void MobAdsNetwork::HandleFailedToReceiveAd(const AdError& e) {
  engine().log().info("HandleFailedToReceiveAd event received with message: " + e.text());
  // Drop the view, so the next ShowBanner loads a new one.
  run().isBannerCreated = false;
  if (run().bannerView) {
    run().bannerView->destroy();
    run().bannerView.reset();
  }
}

// --- interstitial slots ---

MobAdsNetwork::Slot MobAdsNetwork::slot(int n) {
  // The returned Slot holds references, so writing through it changes the member counter, the slot
  // state and the shared ad pointer. Any number other than 1 or 2 selects slot 3.
  switch (n) {
    case 1:
      return {1, InterstitialIdsP1, interstitialCounterP1, run().interstitial1, slots_[0]};
    case 2:
      return {2, InterstitialIdsP2, interstitialCounterP2, run().interstitial2, slots_[1]};
    default:
      return {3, InterstitialIdsP3, interstitialCounterP3, run().interstitial3, slots_[2]};
  }
}

void MobAdsNetwork::LoadInterstitial1(int index) { LoadInterstitial(1, index); }
void MobAdsNetwork::LoadInterstitial1() { LoadInterstitial(1); }
void MobAdsNetwork::LoadInterstitial2(int index) { LoadInterstitial(2, index); }
void MobAdsNetwork::LoadInterstitial2() { LoadInterstitial(2); }
void MobAdsNetwork::LoadInterstitial3(int index) { LoadInterstitial(3, index); }
void MobAdsNetwork::LoadInterstitial3() { LoadInterstitial(3); }
void MobAdsNetwork::ShowInterstitial1() { ShowInterstitial(1); }
void MobAdsNetwork::ShowInterstitial2() { ShowInterstitial(2); }
void MobAdsNetwork::ShowInterstitial3() { ShowInterstitial(3); }

// Loads with identifier `index` of the slot's list; an index past the end loads from the slot's
// own counter instead.
void MobAdsNetwork::LoadInterstitial(int n, int index) {
  Slot s = slot(n);
  if (s.ids.empty()) {
    if (!s.state.offLogged)
      engine().log().info("Interstitial slot " + std::to_string(n) + " has no ad-unit identifiers: slot off");
    s.state.offLogged = true;
    return;
  }
  // The two overloads call each other but cannot loop: the list is not empty here, and the counter
  // overload passes back a valid index. With three identifiers, index 5 and counter 1, the load
  // uses identifier 1.
  if (index < 0 || index >= static_cast<int>(s.ids.size())) {
    LoadInterstitial(n);
    return;
  }
  eng::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  // A slot holds one ad, so the old one is destroyed first. This must not run while that ad is on
  // screen, which is why ShowInterstitial tests showing.
  if (s.ad) {
    s.ad->destroy();
    s.ad.reset();
  }
  s.ad = ads->create_interstitial(s.ids[static_cast<size_t>(index)]);
  const std::string k = std::to_string(n);
  // The handlers capture the slot number, not the Slot, whose references are fetched afresh at
  // each event. Subscribing under this is what lets UnsubscribeInterstitial find them again.
  s.ad->on_loaded.subscribe(this, [this, n] { HandleInterstitialLoaded(n); });
  s.ad->on_failed_to_load.subscribe(this, [this, n](const AdError& e) { HandleInterstitialFailedToLoad(n, e); });
  s.ad->on_opening.subscribe(this, [this, k] {
    engine().log().info("HandleInterstitialOpened event received " + k);
    DuckMusic(true);
  });
  s.ad->on_closed.subscribe(this, [this, n] { HandleInterstitialClosed(n); });
  s.ad->load(CreateAdRequest());
}

// Loads from the slot's counter, starting again at 0 past the end of the list.
void MobAdsNetwork::LoadInterstitial(int n) {
  Slot s = slot(n);
  if (s.ids.empty()) {
    LoadInterstitial(n, 0);  // logs that the slot is off
    return;
  }
  // The counter can lie outside the list: the failure handler steps up to 2 whatever the list's
  // length, so with two identifiers the next load begins again at 0.
  if (s.counter >= 0 && s.counter < static_cast<int>(s.ids.size())) {
    LoadInterstitial(n, s.counter);
  } else {
    s.counter = 0;
    LoadInterstitial(n, 0);
  }
}

void MobAdsNetwork::StartPass(int n) {
  Slot s = slot(n);
  // One try for each identifier. With three, failures count 3 to 2 and 2 to 1, each allowing a
  // retry, then 1 to 0, which ends the pass after three loads.
  s.state.passLeft = static_cast<int>(s.ids.size());
  ++s.state.retryGen;  // a retry still waiting is overtaken by this pass
}

void MobAdsNetwork::ShowInterstitial(int n) {
  Slot s = slot(n);
  if (s.ad && s.ad->is_loaded()) {
    // Set before show() and cleared by the closed event. In between, further requests for this
    // slot must not start a load.
    s.state.showing = true;
    s.ad->show();
    return;
  }
  // The slot's ad on screen is not loaded any more; loading now would take it down.
  if (s.state.showing) return;
  // This load only prepares the slot for a later request: HandleInterstitialLoaded does not show
  // the ad when it arrives.
  if (InternetByCarrierOrLan() && initialized) {
    StartPass(n);
    LoadInterstitial(n);
  }
}

void MobAdsNetwork::ShowInterstitialInGame() {
  if (adCounter == 2) {
    ShowInterstitial2();
    // The turn passes on whether or not the slot had an ad ready, so calls ask for slots 1, 2, 1,
    // 2.
    adCounter = 1;
  } else if (adCounter == 1) {
    ShowInterstitial1();
    adCounter = 2;
  }
}

void MobAdsNetwork::UnsubscribeInterstitial(int n) {
  Slot s = slot(n);
  if (!s.ad) return;
  s.ad->on_loaded.unsubscribe(this);
  s.ad->on_failed_to_load.unsubscribe(this);
  s.ad->on_opening.unsubscribe(this);
  s.ad->on_closed.unsubscribe(this);
}

void MobAdsNetwork::HandleInterstitialLoaded(int n) {
  Slot s = slot(n);
  engine().log().info("HandleInterstitialLoaded event received " + std::to_string(n));
  // A fallback identifier worked, so the next load goes back to the first one in the list.
  if (s.counter == 1 || s.counter == 2) s.counter = 0;
}

void MobAdsNetwork::HandleInterstitialFailedToLoad(int n, const AdError& e) {
  Slot s = slot(n);
  engine().log().info("HandleInterstitialFailedToLoad event received with message " + std::to_string(n) + ": " +
                      e.text());
  UnsubscribeInterstitial(n);
  // Steps 0, 1, 2, then 0. It moves even when the pass is over, so the next pass starts from the
  // following identifier.
  s.counter = s.counter == 0 ? 1 : s.counter == 1 ? 2 : 0;
  // Try the next identifier after a pause, never more than once round the list per pass.
  if (--s.state.passLeft > 0 && InternetByCarrierOrLan() && initialized)
    start_routine(RetryInterstitial(n, s.state.retryGen));
}

eng::Routine MobAdsNetwork::RetryInterstitial(int n, uint64_t gen) {
  co_await eng::wait_real(kInterstitialRetrySeconds);
  // StartPass ran during the pause. The newer pass does its own loading, and going on here would
  // destroy the ad it has requested. For example, a retry begun at generation 4 stops when it
  // finds 5.
  if (slot(n).state.retryGen != gen) co_return;
  // The connection is tested again because it may have dropped during the pause; in that case the
  // pass ends without another load.
  if (InternetByCarrierOrLan() && initialized) LoadInterstitial(n);
}

void MobAdsNetwork::HandleInterstitialClosed(int n) {
  engine().log().info("HandleInterstitialClosed event received " + std::to_string(n));
  DuckMusic(false);
  slot(n).state.showing = false;
  // Must come before the load, which puts a new ad in the slot; afterwards it would strip the new
  // ad's handlers instead.
  UnsubscribeInterstitial(n);
  StartPass(n);
  LoadInterstitial(n);
}

// --- rewarded video ---

void MobAdsNetwork::CreateAndLoadRewardedAd() {
  // A reference to the shared pointer, so the assignment below replaces the video for the run.
  std::shared_ptr<eng::ads::RewardedAd>& video = run().rewardedAd;
  eng::ads::AdsSdk* ads = sdk();
  if (!ads) return;
  RemoveRewardedEvents();  // the video being replaced reports nothing more
  video = ads->create_rewarded(RewardedVideoId);
  video->on_loaded.subscribe(this, [this] { engine().log().info("RewardedAdLoaded event received"); });
  video->on_opening.subscribe(this, [this] {
    engine().log().info("RewardedAdOpening event received");
    DuckMusic(true);
  });
  video->on_failed_to_show.subscribe(this, [this](const AdError& e) { HandleRewardedAdFailedToShow(e); });
  video->on_user_earned_reward.subscribe(this, [this](const eng::ads::Reward&) { HandleUserEarnedReward(); });
  video->on_closed.subscribe(this, [this] { HandleRewardedAdClosed(); });
  video->load(CreateAdRequest());
}

void MobAdsNetwork::RemoveRewardedEvents() {
  const std::shared_ptr<eng::ads::RewardedAd>& video = run().rewardedAd;
  if (!video) return;
  video->on_loaded.unsubscribe(this);
  video->on_opening.unsubscribe(this);
  video->on_failed_to_show.unsubscribe(this);
  video->on_user_earned_reward.unsubscribe(this);
  video->on_closed.unsubscribe(this);
}

void MobAdsNetwork::ShowRewardedAd() {
  const std::shared_ptr<eng::ads::RewardedAd>& video = run().rewardedAd;
  successAction = nullptr;
  failAction = nullptr;
  if (video && video->is_loaded()) video->show();
  else engine().log().info("Rewarded ad is not ready yet");
}

void MobAdsNetwork::ShowRewardedAd(std::function<void()> success, std::function<void()> fail) {
  const std::shared_ptr<eng::ads::RewardedAd>& video = run().rewardedAd;
  // These overwrite callbacks left from an earlier request, which then do not run.
  successAction = std::move(success);
  failAction = std::move(fail);
  if (video && video->is_loaded()) {
    video->show();
    return;
  }
  // No video can be shown now, so a fresh one is requested for a later try, and the fail callback
  // runs before this method returns.
  if (InternetByCarrierOrLan() && initialized && rewardedAdUsed) CreateAndLoadRewardedAd();
  RunRewardedCallback(false);
  // The reference sees the pointer as it is now, including a video created just above, so the line
  // can be logged even if there was none at the start.
  if (video) engine().log().info("Rewarded ad is not ready yet");
}

// Runs one of the two callbacks and forgets both, so neither runs again.
void MobAdsNetwork::RunRewardedCallback(bool success) {
  // The callback is moved out and both members are emptied before it runs. It may therefore call
  // ShowRewardedAd itself, and the callbacks it sets there are kept.
  std::function<void()> fn = success ? std::move(successAction) : std::move(failAction);
  successAction = nullptr;
  failAction = nullptr;
  if (fn) fn();
}

void MobAdsNetwork::HandleRewardedAdFailedToShow(const AdError& e) {
  RemoveRewardedEvents();
  RunRewardedCallback(false);
  CreateAndLoadRewardedAd();
  engine().log().info("RewardedAdFailedToShow event received with message: " + e.text());
}

// Runs success as soon as the reward is reported, without waiting for the video to close.
void MobAdsNetwork::HandleUserEarnedReward() { RunRewardedCallback(true); }

void MobAdsNetwork::HandleRewardedAdClosed() {
  DuckMusic(false);
  RemoveRewardedEvents();
  // After a reward both are already empty. If the video was closed without one, they are dropped
  // here and neither runs, not even fail.
  successAction = nullptr;
  failAction = nullptr;
  CreateAndLoadRewardedAd();
  engine().log().info("RewardedAdClosed event received");
}

// --- store page ---

void MobAdsNetwork::RateUs() { ParentGate::open_url(*this, "market://details?id=" + StorePackageName(engine())); }
