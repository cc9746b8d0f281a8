// The play-script runner's view of the test-mode ads SDK: `ad close` taps the close button of
// the full-screen ad through the engine's input, `expect ad banner shown|hidden` reads whether a
// banner is on screen.
//
//   eng::TestAds ads(engine, settings);
//   eng::TestAdsPlay hook(ads);
//   eng::PlayRunner runner(engine, script, step, &hook);
#pragma once
#include "platform/qa/play_runner.h"
#include "platform/qa/test_ads.h"

namespace eng {

class TestAdsPlay final : public PlayAds {
 public:
  explicit TestAdsPlay(TestAds& ads) : ads_(ads) {}
  bool close_fullscreen(std::string& error) override { return ads_.close_fullscreen(error); }
  std::optional<bool> banner_shown() override { return ads_.banner_shown(); }

 private:
  TestAds& ads_;
};

}  // namespace eng
