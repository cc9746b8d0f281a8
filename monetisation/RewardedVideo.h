// A rewarded video of its own, beside the ad manager's: loaded once per run, a second after the
// first copy starts, and shown from scene data (a button calling ShowRewardedAd). Its handlers
// only log; the reward line names the screen the copy stands on (`activeScene`).
//
// The ad and the identifiers are shared by every copy of the run. A copy listens to the shared ad only
// while it is enabled: it subscribes when it starts (or is enabled again) and unsubscribes when
// disabled or destroyed, so no handler of a copy of an unloaded scene ever runs.
#pragma once
#include <memory>
#include <string>

#include "platform/core/ads.h"
#include "platform/core/engine.h"

class RewardedVideo : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "RewardedVideo";
  static void reflect(eng::Reflect<RewardedVideo>& r);

  enum ActiveScene { MainMenu = 0, Selection = 1, Level = 2, Gameplay = 3 };

  // --- shared by every copy, one per run: kept by the engine (platform/core/services.h) ---
  struct Shared {
    std::string AdmobRewardedVideoID = "ca-app-pub-3940256099942544/5224354917";
    std::string AppleRewardedVideoID;
    std::string RewardedInterstitialFinal;  // the identifier actually used
    std::shared_ptr<eng::ads::RewardedAd> rewardedAd;
    bool FirstTimeFlag = false;  // the load has started
  };
  static Shared& shared(eng::Engine& engine);

  // Which screen this copy stands on (an ActiveScene value; scene data).
  int activeScene = MainMenu;

  ~RewardedVideo() override;
  void start() override;
  void on_enable() override;
  void on_disable() override;

  void CreateAndLoadRewardedAd();
  void ShowRewardedAd();

 private:
  eng::ads::AdRequest CreateAdRequest() const;
  void Subscribe();
  void Unsubscribe();
  void HandleUserEarnedReward();

  Shared& run() const { return shared(engine()); }

  eng::ads::RewardedAd* subscribedTo_ = nullptr;
};
