// The ad manager: the one surviving ad object of the game. It initialises the ads SDK (retrying
// every 5 s of real time while offline), keeps a banner, three interstitial slots and a rewarded
// video loaded, and serves the scenes' requests. Scenes reach their run's manager through
// `instance`, testing first that it exists:
//
//   if (MobAdsNetwork* ads = MobAdsNetwork::instance(engine())) ads->ShowBanner();
//
// How it works:
// - The banner has two flags: `statusOfBanner` (what the scenes last asked for) and
//   `isBannerCreated` (whether the manager believes the banner is on screen). The banner's
//   loaded event shows or hides the view by `statusOfBanner`; a failed load drops the view, so
//   the next ShowBanner loads a new one.
// - Each interstitial slot walks its identifier list on failed loads (index 0, 1, 2, then 0),
//   retrying after kInterstitialRetrySeconds of real time, at most one pass over the list per
//   initialisation, show request or close. A slot with no identifiers is off (logged once). A
//   show request for a slot whose ad is still on screen does nothing.
// - The rewarded callbacks given to ShowRewardedAd run at most once: both are forgotten once
//   either has run, on close, and when a show is asked without callbacks.
// - Every SDK event arrives on the main thread in a later frame (platform/core/ads.h).
// - Adverts for children: before the first request the SDK gets the request configuration
//   child-directed, non-personalised, max rating G (logged once as
//   "ads request configuration: ..."); no advertising identifier is used.
// - While a full-screen advert is up (its opening event to its closed event) the music plays
//   at kMusicUnderAds of its volume.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ads.h"
#include "platform/core/engine.h"

class MobAdsNetwork : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "MobAdsNetwork";
  static void reflect(eng::Reflect<MobAdsNetwork>& r);

  enum class BannerStatus { Show = 0, Hide = 1 };

  // Real seconds between a failed interstitial load and the next try of the slot.
  static constexpr double kInterstitialRetrySeconds = 3.0;
  // Real seconds between initialisation attempts while offline.
  static constexpr double kOfflineRetrySeconds = 5.0;
  // The music's level while a full-screen advert is up.
  static constexpr float kMusicUnderAds = 0.5f;
  // What every ad request of the game asks for.
  static const eng::ads::RequestConfiguration& ChildRequests();

  // --- per-object fields (scene data sets the identifiers and the package name) ---
  BannerStatus statusOfBanner = BannerStatus::Show;
  std::string BannerID = "ca-app-pub-3940256099942544/6300978111";
  std::string RewardedVideoId = "ca-app-pub-3940256099942544/5224354917";
  // The app's store package name; the rate-us prompt opens its store page too.
  std::string PackageName;
  std::vector<std::string> InterstitialIdsP1, InterstitialIdsP2, InterstitialIdsP3;
  int interstitialCounterP1 = -1, interstitialCounterP2 = -1, interstitialCounterP3 = -1;
  bool initialized = false;
  bool initializedCalled = false;
  bool bannerUsed = true, intersitial1Used = true, intersitial2Used = true, intersitial3Used = true,
       rewardedAdUsed = true;
  int adCounter = 1;
  std::function<void()> successAction, failAction;

  // --- shared, one per run: kept by the engine (platform/core/services.h), not by any one copy ---
  struct Shared {
    MobAdsNetwork* instance = nullptr;  // the surviving ad manager
    std::shared_ptr<eng::ads::BannerView> bannerView;
    std::shared_ptr<eng::ads::InterstitialAd> interstitial1, interstitial2, interstitial3;
    std::shared_ptr<eng::ads::RewardedAd> rewardedAd;
    bool isBannerCreated = false;
  };
  static Shared& shared(eng::Engine& engine);
  // The run's surviving ad manager, or null when the run has none.
  static MobAdsNetwork* instance(eng::Engine& engine);

  ~MobAdsNetwork() override;
  void awake() override;
  void start() override;

  // --- operations for the scenes ---
  // Banner wanted: shows it, or creates it, once the SDK is ready.
  void ShowBanner();
  // Banner not wanted: hides it if it is shown.
  void HideBanner();
  // Shows slot 1 or slot 2, alternating.
  void ShowInterstitialInGame();
  // Shows that slot if loaded, else starts loading it.
  void ShowInterstitial1();
  void ShowInterstitial2();
  void ShowInterstitial3();
  // Shows the rewarded video if loaded (and forgets any callbacks given before).
  void ShowRewardedAd();
  // Shows the rewarded video; `success` runs when the reward is earned, `fail` when no video
  // can be shown. At most one of them runs, at most once.
  void ShowRewardedAd(std::function<void()> success, std::function<void()> fail);
  // Opens the app's store page, once a grown-up has passed the parental gate.
  void RateUs();

  // The package name the store pages use: PackageName of the ad manager, or the app's
  // identifier when there is no ad manager or its PackageName is empty.
  static std::string StorePackageName(eng::Engine& engine);

 private:
  struct SlotState {
    int passLeft = 0;        // loads left in the current pass over the identifier list
    uint64_t retryGen = 0;   // a waiting retry runs only if this has not moved on
    bool offLogged = false;  // the "no identifiers" line was written
    bool showing = false;    // shown and not closed yet
  };
  struct Slot {
    int n;
    std::vector<std::string>& ids;
    int& counter;
    std::shared_ptr<eng::ads::InterstitialAd>& ad;
    SlotState& state;
  };
  Slot slot(int n);

  eng::ads::AdsSdk* sdk() const;
  bool online() const;
  bool InternetByCarrierOrLan() const;

  void InitializeAds();
  void DuckMusic(bool under_ad);
  eng::Routine RetryInitialization();
  void OnInitializationComplete();

  void RequestBanner();
  void HandleAdLoaded();
  void HandleFailedToReceiveAd(const eng::ads::AdError& e);

  void LoadInterstitial1(int index);
  void LoadInterstitial1();
  void LoadInterstitial2(int index);
  void LoadInterstitial2();
  void LoadInterstitial3(int index);
  void LoadInterstitial3();
  void LoadInterstitial(int n, int index);
  void LoadInterstitial(int n);
  // A new pass over the slot's identifiers starts (initialisation, show request, close).
  void StartPass(int n);
  void ShowInterstitial(int n);
  void UnsubscribeInterstitial(int n);
  void HandleInterstitialLoaded(int n);
  void HandleInterstitialFailedToLoad(int n, const eng::ads::AdError& e);
  void HandleInterstitialClosed(int n);
  eng::Routine RetryInterstitial(int n, uint64_t gen);

  eng::ads::AdRequest CreateAdRequest() const;
  void CreateAndLoadRewardedAd();
  void RemoveRewardedEvents();
  void HandleRewardedAdFailedToShow(const eng::ads::AdError& e);
  void HandleUserEarnedReward();
  void HandleRewardedAdClosed();
  void RunRewardedCallback(bool success);

  Shared& run() const { return shared(engine()); }

  SlotState slots_[3];
  bool noSdkLogged_ = false;
};
