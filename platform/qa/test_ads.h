// Our test-mode ads SDK: the ads interface of platform/core/ads.h with simulated loading and clearly
// labelled test creatives. No ad network is contacted.
//
// What it guarantees:
// - Loads take `latency` seconds of real time and fill with probability `fill`, drawn from a
//   random generator of its own seeded from the engine's seed: the same script and seed give
//   the same ads. A load while the internet is unreachable fails ("Network error.").
// - Every event is raised from engine.on_late_frame, in a frame after the call that caused it,
//   with the ad object kept alive while its handlers run.
// - Creatives are ordinary scene objects that survive scene loads, drawn above everything
//   (sorting orders from kOrder): a strip at the top of the view labelled "Test ad: banner",
//   and full-screen panels labelled "Test ad" with a close button at the top right.
// - While a full-screen ad is up, engine.input_overlay swallows every pointer event; a press on
//   the close button closes the ad at once (the closed event follows in a later frame). The
//   back key closes it the same way, and the game does not see that press.
// - One full-screen ad at a time: a show while one is up is refused and logged; a rewarded ad
//   then raises its failed-to-show event.
// - Adverts for children only: a load asked for before the request configuration says
//   child-directed, non-personalised and rated G at most fails ("Request configuration is not
//   for children.") and the SDK logs why.
// - The banner takes its own taps: a press on the strip reaches nothing of the game beneath
//   (a test creative opens nothing).
// - A rewarded ad grants its reward only when watched to the end (`rewarded_seconds` of real
//   time); closing it earlier grants nothing.
//
// Lifetime: construct it after the engine and destroy it before; it installs itself as the
// engine's SDK (AdsSdk::of) and takes the engine's input overlay and late-frame hook, and gives
// them back (and removes its creatives) when destroyed.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/ads.h"
#include "platform/core/math.h"
#include "platform/core/physics.h"

namespace eng {

class Engine;

struct TestAdsSettings {
  double fill = 1;                       // chance that a load fills, 0 to 1 (0: no ad ever loads)
  double latency = 0.5;                  // real seconds from a load to its outcome
  double rewarded_seconds = 5;           // real seconds a rewarded video plays before it grants
  std::set<std::string> unfilled_units;  // ad units that never fill, whatever `fill` says
};

class TestAds final : public ads::AdsSdk {
 public:
  static constexpr int kOrder = 30000;  // creatives draw above any scene's sprites
  // Object names of the creatives.
  static constexpr const char* kBannerName = "testad_banner";
  static constexpr const char* kFullscreenName = "testad_fullscreen";
  static constexpr const char* kCloseName = "testad_close";

  TestAds(Engine& engine, TestAdsSettings settings = {});
  ~TestAds() override;
  TestAds(const TestAds&) = delete;
  TestAds& operator=(const TestAds&) = delete;

  // --- the SDK ---
  void initialize(std::function<void(const ads::InitializationStatus&)> done) override;
  void set_ios_app_pause_on_background(bool pause) override;
  void set_request_configuration(const ads::RequestConfiguration& config) override;
  std::shared_ptr<ads::BannerView> create_banner(const std::string& unit_id, ads::AdSize size,
                                                 ads::AdPosition pos) override;
  std::shared_ptr<ads::InterstitialAd> create_interstitial(const std::string& unit_id) override;
  std::shared_ptr<ads::RewardedAd> create_rewarded(const std::string& unit_id) override;

  // --- for play scripts and tests ---
  // The settings; changes apply to loads asked for from then on.
  TestAdsSettings& settings();
  // "interstitial" or "rewarded" while a full-screen ad is up, else empty.
  std::string fullscreen_shown() const;
  // Queues a press and release on the close button of the full-screen ad, delivered in the next
  // frame through the engine's input (as a finger would); false with a reason when none is up.
  bool close_fullscreen(std::string& error);
  // Whether a banner is on screen; nullopt when no banner view exists.
  std::optional<bool> banner_shown() const;
  // The close button's world rectangle under the current camera (empty when no full-screen ad).
  std::optional<Rect> close_button_rect() const;
  // Every load asked for, in order, as "banner UNIT", "interstitial UNIT" or "rewarded UNIT".
  const std::vector<std::string>& loads() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace eng
