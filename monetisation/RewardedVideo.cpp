/*
 * Keeps one rewarded video for the whole run and moves each copy's handlers on and off it. A copy
 * that starts before the load has begun schedules it; one that starts later finds the flag set and
 * only subscribes. Starting, enabling, disabling, loading and destruction all go through Subscribe
 * and Unsubscribe, which use subscribedTo_ to tell whether this copy is already listening.
 */
#include "monetisation/RewardedVideo.h"

#include "monetisation/MobAdsNetwork.h"

using eng::ads::AdError;

TIDY_REGISTER(RewardedVideo);

RewardedVideo::Shared& RewardedVideo::shared(eng::Engine& engine) { return engine.services().get<Shared>(); }

void RewardedVideo::reflect(eng::Reflect<RewardedVideo>& r) {
  r.method("ShowRewardedAd", &RewardedVideo::ShowRewardedAd);
  r.method("CreateAndLoadRewardedAd", &RewardedVideo::CreateAndLoadRewardedAd);
  r.field("activeScene", &RewardedVideo::activeScene);
}

RewardedVideo::~RewardedVideo() { Unsubscribe(); }

void RewardedVideo::start() {
  Shared& s = run();
  if (s.FirstTimeFlag) {
    Subscribe();  // the shared video is loading or loaded: this copy hears it from now on
    return;
  }
  // Set before the delay, since the load reads the identifier from the shared state when it runs.
  s.RewardedInterstitialFinal = s.AdmobRewardedVideoID;
  invoke("CreateAndLoadRewardedAd", 1.0f);
}

void RewardedVideo::on_enable() {
  // Before start() has run there is nothing to do here, as start() subscribes by itself.
  if (started()) Subscribe();
}

void RewardedVideo::on_disable() { Unsubscribe(); }

eng::ads::AdRequest RewardedVideo::CreateAdRequest() const {
  return eng::ads::AdRequest::Builder().add_keyword("game").build();
}

void RewardedVideo::CreateAndLoadRewardedAd() {
  eng::ads::AdsSdk* ads = eng::ads::AdsSdk::of(engine());
  // Leaving here keeps FirstTimeFlag false, so a copy that starts later schedules the load again.
  if (!ads) return;
  Shared& s = run();
  s.FirstTimeFlag = true;  // set only now that the load really starts
  // Must come before rewardedAd is replaced: Unsubscribe only removes handlers from the ad that is
  // currently shared, so afterwards this copy's handlers would stay on the old one.
  Unsubscribe();
  ads->set_request_configuration(MobAdsNetwork::ChildRequests());  // for children, as every request
  s.rewardedAd = ads->create_rewarded(s.RewardedInterstitialFinal);
  Subscribe();
  s.rewardedAd->load(CreateAdRequest());
}

void RewardedVideo::ShowRewardedAd() {
  if (const auto& video = run().rewardedAd; video && video->is_loaded()) video->show();
  else engine().log().info("Rewarded ad is not ready yet");
}

void RewardedVideo::Subscribe() {
  const std::shared_ptr<eng::ads::RewardedAd>& video = run().rewardedAd;
  // Does nothing while no video exists or when this copy already listens to it, so repeated calls
  // never double the log lines.
  if (!video || subscribedTo_ == video.get()) return;
  Unsubscribe();
  eng::ads::RewardedAd& ad = *video;
  ad.on_loaded.subscribe(this, [this] { engine().log().info("RewardedAdLoaded event received"); });
  ad.on_opening.subscribe(this, [this] { engine().log().info("RewardedAdOpening event received"); });
  ad.on_failed_to_show.subscribe(this, [this](const AdError& e) {
    engine().log().info("RewardedAdFailedToShow event received with message: " + e.text());
  });
  ad.on_user_earned_reward.subscribe(this, [this](const eng::ads::Reward&) { HandleUserEarnedReward(); });
  ad.on_closed.subscribe(this, [this] { engine().log().info("RewardedAdClosed event received"); });
  subscribedTo_ = &ad;
}

// subscribedTo_ is only compared, never dereferenced, because it does not own the ad and may
// outlive it.
void RewardedVideo::Unsubscribe() {
  if (!subscribedTo_) return;
  // Only the shared video is ever subscribed; one replaced since is unsubscribed before.
  if (const std::shared_ptr<eng::ads::RewardedAd>& video = run().rewardedAd; video && video.get() == subscribedTo_) {
    video->on_loaded.unsubscribe(this);
    video->on_opening.unsubscribe(this);
    video->on_failed_to_show.unsubscribe(this);
    video->on_user_earned_reward.unsubscribe(this);
    video->on_closed.unsubscribe(this);
  }
  subscribedTo_ = nullptr;
}

void RewardedVideo::HandleUserEarnedReward() {
  // activeScene is a plain int from scene data, so a value outside the enum is possible and logs
  // nothing.
  switch (activeScene) {
    case MainMenu:
      engine().log().info("onSuccess: MM");
      break;
    case Selection:
      engine().log().info("onSuccess: SS");
      break;
    case Level:
      engine().log().info("onSuccess: LS");
      break;
    case Gameplay:
      engine().log().info("onSuccess: GP");
      break;
    default:
      break;
  }
}
