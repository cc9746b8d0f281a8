// The mobile ads SDK as the game sees it: banner, interstitial and rewarded formats, their load,
// show, hide and destroy operations and their events.
//
// The shape follows the mobile SDKs (an ad object per ad unit, created by the SDK, loaded with a
// request, raising events), so that a real SDK can sit behind it on Android. Our own test-mode
// SDK (platform/qa/test_ads.h) implements it on the desktop.
//
// Rules every implementation keeps:
// - Every event is raised on the main thread, in a frame after the call that caused it, never
//   inside that call (a handler may call back into the SDK freely).
// - A handler subscribed with an owner key is removed by unsubscribe(owner); an event raised
//   with no subscribers is dropped.
// - An ad object whose SDK has gone quietly does nothing.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Engine;

namespace ads {

// Why a load or a show failed, as the network reports it. Its text form is `message`.
struct AdError {
  int code = 0;
  std::string message;
  const std::string& text() const { return message; }
};

// What a rewarded ad grants when watched to the end.
struct Reward {
  std::string type;
  double amount = 0;
};

// An ad request: plain, or with keywords for targeting.
struct AdRequest {
  std::vector<std::string> keywords;
  class Builder;
};

class AdRequest::Builder {
 public:
  Builder& add_keyword(std::string k) {
    r_.keywords.push_back(std::move(k));
    return *this;
  }
  AdRequest build() const { return r_; }

 private:
  AdRequest r_;
};

// An SDK event: handlers subscribe under an owner key and are removed by it.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(const Args&...)>;

  void subscribe(const void* owner, Handler h) { handlers_.push_back({owner, std::move(h)}); }
  void unsubscribe(const void* owner) {
    std::erase_if(handlers_, [owner](const Entry& e) { return e.owner == owner; });
  }
  void clear() { handlers_.clear(); }
  // SDK side. A handler may (un)subscribe while it runs; the list raised is the one at the start,
  // less the handlers removed on the way.
  void raise(const Args&... args) {
    const std::vector<Entry> now = handlers_;
    for (const Entry& e : now) {
      const bool still =
          std::any_of(handlers_.begin(), handlers_.end(), [&](const Entry& h) { return h.owner == e.owner; });
      if (still) e.handler(args...);
    }
  }

 private:
  struct Entry {
    const void* owner;
    Handler handler;
  };
  std::vector<Entry> handlers_;
};

enum class AdSize { Banner, SmartBanner };
enum class AdPosition { Top, Bottom };

// A banner view: shows as soon as it has loaded unless it was hidden.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void load(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Removes the view; the object does nothing afterwards.
  virtual void destroy() = 0;

  AdEvent<> on_loaded;
  AdEvent<AdError> on_failed_to_load;
  AdEvent<> on_opening;
  AdEvent<> on_closed;
};

// A full-screen interstitial: one show per load.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void load(const AdRequest& request) = 0;
  virtual bool is_loaded() const = 0;
  virtual void show() = 0;
  virtual void destroy() = 0;

  AdEvent<> on_loaded;
  AdEvent<AdError> on_failed_to_load;
  AdEvent<> on_opening;
  AdEvent<> on_closed;
};

// A full-screen rewarded video: grants its reward only when watched to the end.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual void load(const AdRequest& request) = 0;
  virtual bool is_loaded() const = 0;
  virtual void show() = 0;

  AdEvent<> on_loaded;
  AdEvent<AdError> on_failed_to_load;
  AdEvent<> on_opening;
  AdEvent<AdError> on_failed_to_show;
  AdEvent<Reward> on_user_earned_reward;
  AdEvent<> on_closed;
};

// How every ad request of the app is to be served, set once before the first request (the
// mobile SDKs' request configuration). A game for children asks for child-directed treatment,
// no personalised adverts (so no advertising identifier) and content rated G at most.
struct RequestConfiguration {
  bool child_directed = false;
  bool non_personalised = false;
  std::string max_content_rating;  // "G", "PG", "T" or "MA"; empty: none set
  bool for_children() const { return child_directed && non_personalised && max_content_rating == "G"; }
  // "child-directed, non-personalised, max rating G"
  std::string text() const {
    std::string t = child_directed ? "child-directed" : "not child-directed";
    t += non_personalised ? ", non-personalised" : ", personalised";
    t += ", max rating " + (max_content_rating.empty() ? std::string("none") : max_content_rating);
    return t;
  }
};

struct InitializationStatus {
  bool ready = true;
};

// The SDK: initialisation and the factories of ad objects.
class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  // Calls `done` once, in a later frame.
  virtual void initialize(std::function<void(const InitializationStatus&)> done) = 0;
  // iOS only: pause the app while a full-screen ad shows. Elsewhere it does nothing.
  virtual void set_ios_app_pause_on_background(bool pause) = 0;
  // Applies to every request from then on.
  virtual void set_request_configuration(const RequestConfiguration& config) = 0;
  virtual std::shared_ptr<BannerView> create_banner(const std::string& unit_id, AdSize size, AdPosition pos) = 0;
  virtual std::shared_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) = 0;
  virtual std::shared_ptr<RewardedAd> create_rewarded(const std::string& unit_id) = 0;

  // The SDK installed for an engine, or null when the build runs without ads.
  static AdsSdk* of(const Engine& engine);
  // Installs (or, with null, removes) the SDK of an engine, kept with the engine's services.
  // The SDK must be removed before it is destroyed.
  static void install(Engine& engine, AdsSdk* sdk);
};

}  // namespace ads
}  // namespace eng
