#include "monetisation/RewardedVideo.h"

#include "monetisation/MobAdsNetwork.h"

using eng::ads::AdError;

TIDY_REGISTER(RewardedVideo);

std::string RewardedVideo::AdmobRewardedVideoID = "ca-app-pub-3940256099942544/5224354917";
std::string RewardedVideo::AppleRewardedVideoID;
std::string RewardedVideo::RewardedInterstitialFinal;
std::shared_ptr<eng::ads::RewardedAd> RewardedVideo::rewardedAd;
bool RewardedVideo::FirstTimeFlag = false;

void RewardedVideo::reflect(eng::Reflect<RewardedVideo>& r) {
  r.method("ShowRewardedAd", &RewardedVideo::ShowRewardedAd);
  r.method("CreateAndLoadRewardedAd", &RewardedVideo::CreateAndLoadRewardedAd);
  r.field("activeScene", &RewardedVideo::activeScene);
}

RewardedVideo::~RewardedVideo() { Unsubscribe(); }

void RewardedVideo::ForgetShared() {
  AdmobRewardedVideoID = "ca-app-pub-3940256099942544/5224354917";
  AppleRewardedVideoID.clear();
  RewardedInterstitialFinal.clear();
  rewardedAd.reset();
  FirstTimeFlag = false;
}

void RewardedVideo::start() {
  if (FirstTimeFlag) {
    Subscribe();  // the shared video is loading or loaded: this copy hears it from now on
    return;
  }
  RewardedInterstitialFinal = AdmobRewardedVideoID;
  invoke("CreateAndLoadRewardedAd", 1.0f);
}

void RewardedVideo::on_enable() {
  if (started()) Subscribe();
}

void RewardedVideo::on_disable() { Unsubscribe(); }

eng::ads::AdRequest RewardedVideo::CreateAdRequest() const {
  return eng::ads::AdRequest::Builder().add_keyword("game").build();
}

void RewardedVideo::CreateAndLoadRewardedAd() {
  eng::ads::AdsSdk* ads = eng::ads::AdsSdk::of(engine());
  if (!ads) return;
  FirstTimeFlag = true;  // set only now that the load really starts
  Unsubscribe();
  ads->set_request_configuration(MobAdsNetwork::ChildRequests());  // for children, as every request
  rewardedAd = ads->create_rewarded(RewardedInterstitialFinal);
  Subscribe();
  rewardedAd->load(CreateAdRequest());
}

void RewardedVideo::ShowRewardedAd() {
  if (rewardedAd && rewardedAd->is_loaded()) rewardedAd->show();
  else engine().log().info("Rewarded ad is not ready yet");
}

void RewardedVideo::Subscribe() {
  if (!rewardedAd || subscribedTo_ == rewardedAd.get()) return;
  Unsubscribe();
  eng::ads::RewardedAd& ad = *rewardedAd;
  ad.on_loaded.subscribe(this, [this] { engine().log().info("RewardedAdLoaded event received"); });
  ad.on_opening.subscribe(this, [this] { engine().log().info("RewardedAdOpening event received"); });
  ad.on_failed_to_show.subscribe(this, [this](const AdError& e) {
    engine().log().info("RewardedAdFailedToShow event received with message: " + e.text());
  });
  ad.on_user_earned_reward.subscribe(this, [this](const eng::ads::Reward&) { HandleUserEarnedReward(); });
  ad.on_closed.subscribe(this, [this] { engine().log().info("RewardedAdClosed event received"); });
  subscribedTo_ = &ad;
}

void RewardedVideo::Unsubscribe() {
  if (!subscribedTo_) return;
  // Only the shared video is ever subscribed; one replaced since is unsubscribed before.
  if (rewardedAd && rewardedAd.get() == subscribedTo_) {
    rewardedAd->on_loaded.unsubscribe(this);
    rewardedAd->on_opening.unsubscribe(this);
    rewardedAd->on_failed_to_show.unsubscribe(this);
    rewardedAd->on_user_earned_reward.unsubscribe(this);
    rewardedAd->on_closed.unsubscribe(this);
  }
  subscribedTo_ = nullptr;
}

void RewardedVideo::HandleUserEarnedReward() {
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
