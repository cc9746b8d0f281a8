/*
 * Simulates an ad SDK inside the engine: ads are created, asked to load and shown, and report back
 * through events. One Core, owned by the SDK object, holds the settings, random generator, event
 * queue and creatives' object ids; ads and core point to each other weakly. A load decides its
 * outcome at once and posts it to the queue; the late-frame hook later runs what is due, grants
 * rewards and fits the creatives to the camera. Taps and the back key arrive through hooks taken
 * in the constructor and given back in the destructor, so hooks must be released in reverse order
 * of taking.
 */
#include "platform/qa/test_ads.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/physics.h"

namespace eng {
namespace {

constexpr double kDueSlack = 1e-6;  // real time adds up frame steps; a due time may sit just past

const ads::AdError kNoFill{3, "No fill."};
const ads::AdError kNetworkError{2, "Network error."};
const ads::AdError kNotReady{1, "The ad is not ready."};
const ads::AdError kAlreadyShowing{1, "Another full-screen ad is already showing."};
const ads::AdError kNotForChildren{1, "Request configuration is not for children."};

// Where the creatives stand under a camera: the whole view, and a strip along its top.
struct Layout {
  Vec2 center;
  float view_w, view_h;
  Vec2 banner_pos, banner_size;
  float close_side;
  Vec2 close_pos;
};

// Everything scales with the view. With half_height 5 and aspect 0.5 the view is 5 by 10, the
// banner 5 by 1.1 and the close button 1.4 wide. The button never gets smaller than 0.9 world
// units, a floor that applies to views lower than about 6.4.
Layout layout_for(const Camera& cam) {
  Layout l;
  l.center = cam.center;
  l.view_h = 2 * cam.half_height;
  l.view_w = l.view_h * cam.aspect;
  const float top = cam.center.y + cam.half_height;
  l.banner_size = {l.view_w, l.view_h * 0.11f};
  l.banner_pos = {cam.center.x, top - l.banner_size.y * 0.5f};
  l.close_side = std::max(0.9f, 0.14f * l.view_h);
  // The centre lies three quarters of a side in from the right and top edges, which leaves a gap
  // of a quarter side around the button: 0.35 for a side of 1.4.
  l.close_pos = {cam.center.x + l.view_w * 0.5f - l.close_side * 0.75f, top - l.close_side * 0.75f};
  return l;
}

}  // namespace

// Core keeps weak pointers to these before they are defined. Its methods that call into an ad are
// therefore defined further down, after the ad's class is complete.
class TestBanner;
class TestInterstitial;
class TestRewarded;

// State shared by the SDK object and its ads. Ads lock their weak pointer to it on entry, so calls
// on an ad that outlives the SDK find no core instead of a dangling one.
struct TestAds::Core {
  Engine& engine;
  TestAdsSettings settings;
  Random rng;
  // Records requests, not successes: a load that is refused or fails is listed too.
  std::vector<std::string> loads;
  ads::RequestConfiguration config;

  // Events waiting for a later frame.
  struct Pending {
    uint64_t frame;  // queued in this frame; delivered only in a later one
    double due;      // real time
    // Breaks ties between events with the same due time, so they run in the order they were
    // posted.
    uint64_t seq;
    std::function<void()> fn;
  };
  std::vector<Pending> queue;
  uint64_t seq = 0;

  // Weak, so the core does not keep a banner alive; expired entries are dropped in update_banner.
  std::vector<std::weak_ptr<TestBanner>> banners;
  // A single strip stands for all banner views; it is active while at least one of them is
  // visible.
  ObjectId banner_obj, banner_label;

  // The full-screen ad on screen, if any.
  enum class Kind { None, Interstitial, Rewarded } shown = Kind::None;
  std::weak_ptr<TestInterstitial> shown_interstitial;
  std::weak_ptr<TestRewarded> shown_rewarded;
  double shown_at = 0;
  bool reward_granted = false;
  ObjectId fs_root, fs_title, fs_kind, fs_note, fs_close;

  std::function<bool(const PointerEvent&)> prev_overlay;
  std::function<void()> prev_late;
  int back_handler = 0;

  // The generator depends only on the configured seed, so runs with the same seed and the same
  // loads get the same outcomes.
  Core(Engine& e, TestAdsSettings s)
      : engine(e), settings(std::move(s)), rng(e.config().seed * 0x9E3779B97F4A7C15ull + 0xAD5) {}

  // Queues `fn` for late_frame. A delay of 0 still means a later frame, because the current frame
  // number is stored and late_frame skips events of its own frame. Callers can thus post from
  // inside a handler without being re-entered.
  void post(double delay, std::function<void()> fn) {
    queue.push_back({engine.frame_count(), engine.real_time() + delay, ++seq, std::move(fn)});
  }

  // The outcome of a load, drawn when the load is asked for (so the draws follow the calls).
  std::optional<ads::AdError> draw_outcome(const std::string& unit) {
    // The checks run in order of precedence: a load made offline before the configuration is set
    // reports kNotForChildren, not kNetworkError.
    if (!config.for_children()) {
      engine.log().info("test ads: refused to serve " + unit + ": the request configuration is \"" + config.text() +
                        "\", not child-directed, non-personalised, max rating G");
      return kNotForChildren;
    }
    if (engine.app().reachability() == 0) return kNetworkError;
    if (settings.unfilled_units.count(unit)) return kNoFill;
    // At 1 and above or 0 and below the answer is fixed and no random number is used up. In
    // between, with a fill of 0.3, a draw of 0.25 fills and one of 0.6 does not.
    if (settings.fill >= 1) return std::nullopt;
    if (settings.fill <= 0) return kNoFill;
    return rng.value() < static_cast<float>(settings.fill) ? std::nullopt : std::optional(kNoFill);
  }

  Object* obj(ObjectId id) const { return engine.world().get(id); }

  // Only parentless objects are marked to survive scene loads; children rely on their root.
  Object& make(const std::string& name, Object* parent) {
    Object& o = engine.create(name, parent);
    if (!parent) engine.dont_destroy_on_load(o);
    return o;
  }

  Object& text_child(Object& parent, const std::string& name, const std::string& text, int order, bool bold) {
    Object& t = make(name, &parent);
    // The size 0.4 is provisional: apply_layout replaces it for every label made here.
    t.text = Text{text, 0.4f, {0.24f, 0.19f, 0.28f, 1}, order, bold};
    return t;
  }

  void update_banner();
  bool banner_hit(const PointerEvent& e);
  void open_fullscreen(Kind kind, const std::string& unit);
  void close_now(bool notify);
  void late_frame();
  bool overlay(const PointerEvent& e);
  void apply_layout();
  // Used at teardown; it takes down the two roots and raises no events.
  void remove_creatives() {
    for (ObjectId id : {banner_obj, fs_root})
      if (Object* o = obj(id)) engine.destroy(*o);
    banner_obj = fs_root = {};
  }
};

// --- banner ---

class TestBanner final : public ads::BannerView, public std::enable_shared_from_this<TestBanner> {
 public:
  TestBanner(std::weak_ptr<TestAds::Core> core, std::string unit) : core_(std::move(core)), unit_(std::move(unit)) {}

  void load(const ads::AdRequest&) override {
    auto c = core_.lock();
    if (!c || destroyed_) return;
    c->loads.push_back("banner " + unit_);
    // A newer load supersedes an older one. After two loads within the latency, the first outcome
    // carries ticket 1, finds ticket_ at 2 and is dropped, so one event is raised for the pair,
    // though both loads were recorded and had their outcome decided.
    const uint64_t ticket = ++ticket_;
    const auto outcome = c->draw_outcome(unit_);
    // A plain pointer is enough, since the closure is run by the core itself. A shared pointer
    // here would make a cycle: the core owns the queue, which owns the closure.
    TestAds::Core* core = c.get();
    // Holding `self` keeps the ad alive until the event has run, even if the game has let go of
    // it.
    c->post(c->settings.latency, [self = shared_from_this(), ticket, outcome, core] {
      if (self->destroyed_ || ticket != self->ticket_) return;
      // A failed reload leaves loaded_ as it was, so a banner already on screen stays there.
      if (outcome) {
        self->on_failed_to_load.raise(*outcome);
        return;
      }
      self->loaded_ = true;
      // The strip is brought up before the event, so a handler sees the banner already in place.
      core->update_banner();
      self->on_loaded.raise();
    });
  }
  void show() override { set_hidden(false); }
  void hide() override { set_hidden(true); }
  void destroy() override {
    destroyed_ = true;
    if (auto c = core_.lock()) c->update_banner();
  }
  // A banner is not hidden by default, so it appears as soon as it loads, without a call to
  // show(). A hide() before the load finishes is remembered and keeps it off the screen.
  bool visible() const { return loaded_ && !hidden_ && !destroyed_; }
  bool destroyed() const { return destroyed_; }

 private:
  void set_hidden(bool h) {
    if (destroyed_) return;
    hidden_ = h;
    if (auto c = core_.lock()) c->update_banner();
  }
  std::weak_ptr<TestAds::Core> core_;
  std::string unit_;
  bool loaded_ = false, hidden_ = false, destroyed_ = false;
  uint64_t ticket_ = 0;
};

// Brings the strip in line with the banner views; called whenever one loads, is shown, hidden or
// destroyed. The strip is created on first need and afterwards only switched on and off.
void TestAds::Core::update_banner() {
  bool any = false;
  std::erase_if(banners, [](const std::weak_ptr<TestBanner>& w) { return w.expired(); });
  for (auto& w : banners)
    if (auto b = w.lock(); b && b->visible()) any = true;
  Object* o = obj(banner_obj);
  if (!o && any) {
    Object& strip = make(kBannerName, nullptr);
    strip.sprite = Sprite{"ads/banner.svg", 0, {1, 1}, {0.5f, 0.5f}, {}, kOrder, false, false};
    banner_obj = strip.id();
    banner_label = text_child(strip, "testad_banner_label", "Test ad: banner", kOrder + 1, true).id();
    o = &strip;
  }
  if (o) o->set_active(any);
  apply_layout();
}

// --- full-screen ads ---

class TestInterstitial final : public ads::InterstitialAd, public std::enable_shared_from_this<TestInterstitial> {
 public:
  TestInterstitial(std::weak_ptr<TestAds::Core> core, std::string unit)
      : core_(std::move(core)), unit_(std::move(unit)) {}

  void load(const ads::AdRequest&) override {
    auto c = core_.lock();
    if (!c || destroyed_) return;
    c->loads.push_back("interstitial " + unit_);
    // The previous ad is given up as soon as a new load starts, so is_loaded() is false until the
    // new one succeeds.
    loaded_ = false;
    const uint64_t ticket = ++ticket_;
    const auto outcome = c->draw_outcome(unit_);
    c->post(c->settings.latency, [self = shared_from_this(), ticket, outcome] {
      if (self->destroyed_ || ticket != self->ticket_) return;
      if (outcome) {
        self->on_failed_to_load.raise(*outcome);
        return;
      }
      self->loaded_ = true;
      self->on_loaded.raise();
    });
  }
  bool is_loaded() const override { return loaded_ && !destroyed_; }
  void show() override {
    auto c = core_.lock();
    if (!c || destroyed_) return;
    if (!loaded_) {
      c->engine.log().info("test ads: interstitial " + unit_ + " is not loaded: nothing shown");
      return;
    }
    // Refused before loaded_ is cleared, so the ad can still be shown once the other one has
    // closed.
    if (c->shown != TestAds::Core::Kind::None) {
      c->engine.log().info("test ads: interstitial " + unit_ + " not shown: a full-screen ad is already on screen");
      return;
    }
    loaded_ = false;  // one show per load
    c->shown_interstitial = weak_from_this();
    c->open_fullscreen(TestAds::Core::Kind::Interstitial, unit_);
    c->post(0, [self = shared_from_this()] {
      if (!self->destroyed_) self->on_opening.raise();
    });
  }
  void destroy() override {
    destroyed_ = true;
    auto c = core_.lock();
    // Compares the object as well as the kind, so destroying one interstitial does not take down
    // another that is on screen. No closed event follows.
    if (c && c->shown == TestAds::Core::Kind::Interstitial && c->shown_interstitial.lock().get() == this)
      c->close_now(false);
  }
  void closed() {
    // Checked again on delivery, because the game may destroy the ad between its closing and this
    // event.
    if (!destroyed_) on_closed.raise();
  }

 private:
  std::weak_ptr<TestAds::Core> core_;
  std::string unit_;
  bool loaded_ = false, destroyed_ = false;
  uint64_t ticket_ = 0;
};

class TestRewarded final : public ads::RewardedAd, public std::enable_shared_from_this<TestRewarded> {
 public:
  TestRewarded(std::weak_ptr<TestAds::Core> core, std::string unit) : core_(std::move(core)), unit_(std::move(unit)) {}

  // Follows the interstitial's load, but without a destroyed state: this ad class has no
  // destroy().
  void load(const ads::AdRequest&) override {
    auto c = core_.lock();
    if (!c) return;
    c->loads.push_back("rewarded " + unit_);
    loaded_ = false;
    const uint64_t ticket = ++ticket_;
    const auto outcome = c->draw_outcome(unit_);
    c->post(c->settings.latency, [self = shared_from_this(), ticket, outcome] {
      if (ticket != self->ticket_) return;
      if (outcome) {
        self->on_failed_to_load.raise(*outcome);
        return;
      }
      self->loaded_ = true;
      self->on_loaded.raise();
    });
  }
  bool is_loaded() const override { return loaded_; }
  void show() override {
    auto c = core_.lock();
    if (!c) return;
    auto self = shared_from_this();
    // Tested before the check for an ad on screen, so showing the same ad again while it is up
    // reports kNotReady unless it has been reloaded meanwhile. Failures are posted, so the handler
    // does not run inside show().
    if (!loaded_) {
      c->post(0, [self] { self->on_failed_to_show.raise(kNotReady); });
      return;
    }
    if (c->shown != TestAds::Core::Kind::None) {
      c->engine.log().info("test ads: rewarded " + unit_ + " not shown: a full-screen ad is already on screen");
      c->post(0, [self] { self->on_failed_to_show.raise(kAlreadyShowing); });
      return;
    }
    loaded_ = false;
    c->shown_rewarded = self;
    c->open_fullscreen(TestAds::Core::Kind::Rewarded, unit_);
    c->post(0, [self] { self->on_opening.raise(); });
  }
  void earned() { on_user_earned_reward.raise(ads::Reward{"reward", 1}); }
  void closed() { on_closed.raise(); }

 private:
  std::weak_ptr<TestAds::Core> core_;
  std::string unit_;
  bool loaded_ = false;
  uint64_t ticket_ = 0;
};

// Callers make sure that no full-screen ad is up and set the weak pointer to the ad first. The
// panel, its texts and the close button get rising sorting orders, all above the banner's.
void TestAds::Core::open_fullscreen(Kind kind, const std::string& unit) {
  shown = kind;
  // Starts the reward clock. It must be set along with `shown` before apply_layout, which works
  // out the countdown text from both.
  shown_at = engine.real_time();
  reward_granted = false;
  Object& root = make(kFullscreenName, nullptr);
  root.sprite = Sprite{"ads/fullscreen.svg", 0, {1, 1}, {0.5f, 0.5f}, {}, kOrder + 10, false, false};
  fs_root = root.id();
  fs_title = text_child(root, "testad_title", "Test ad", kOrder + 11, true).id();
  fs_kind =
      text_child(root, "testad_kind", kind == Kind::Rewarded ? "Rewarded video" : "Interstitial", kOrder + 11, false)
          .id();
  fs_note = text_child(root, "testad_note", unit, kOrder + 11, false).id();
  Object& close = make(kCloseName, &root);
  close.sprite = Sprite{"ads/close.svg", 0, {1, 1}, {0.5f, 0.5f}, {}, kOrder + 12, false, false};
  fs_close = close.id();
  apply_layout();
}

// Takes the full-screen ad off the screen; with `notify`, its closed event follows next frame.
void TestAds::Core::close_now(bool notify) {
  if (shown == Kind::None) return;
  if (Object* o = obj(fs_root)) engine.destroy(*o);
  // The ids go together with the panel, so later layouts and lookups find nothing to touch.
  fs_root = fs_title = fs_kind = fs_note = fs_close = {};
  shown = Kind::None;
  // The pointers are cleared before any event runs, so a handler can show another ad. The posted
  // closures then hold the ad strongly until its closed event is delivered. An ad that no longer
  // exists gets no event.
  auto interstitial = std::exchange(shown_interstitial, {}).lock();
  auto rewarded = std::exchange(shown_rewarded, {}).lock();
  if (!notify) return;
  if (interstitial) post(0, [interstitial] { interstitial->closed(); });
  // A reward granted earlier was posted before this, so earned arrives ahead of closed even when
  // both are delivered in the same frame.
  if (rewarded) post(0, [rewarded] { rewarded->closed(); });
}

// The heartbeat of the SDK, run once per call of the engine's late-frame hook.
void TestAds::Core::late_frame() {
  // 1. Events due, queued in an earlier frame, in the order of their due time and queueing.
  const uint64_t frame = engine.frame_count();
  const double now = engine.real_time();
  // Due events are moved out of the queue before any runs, because handlers may post new ones and
  // that would invalidate the iterators of the loop.
  std::vector<Pending> ready;
  for (auto it = queue.begin(); it != queue.end();) {
    // A load asked for at time 2.0 with a latency of 0.5 is due at 2.5 and goes out in the first
    // later frame whose time is at least 2.499999.
    if (it->frame < frame && it->due <= now + kDueSlack) {
      ready.push_back(std::move(*it));
      it = queue.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(ready.begin(), ready.end(),
            [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (Pending& p : ready) p.fn();

  // 2. A rewarded video watched to the end grants its reward.
  if (shown == Kind::Rewarded && !reward_granted && now + kDueSlack >= shown_at + settings.rewarded_seconds) {
    // Set before posting, so the reward is granted once per showing. The event itself comes a
    // frame later and is delivered even if the ad is closed in between.
    reward_granted = true;
    if (auto ad = shown_rewarded.lock()) post(0, [ad] { ad->earned(); });
  }

  // 3. The creatives follow the camera (a scene load may have moved it).
  apply_layout();
}

// Returns true when the event is consumed. The banner is tested only while no full-screen ad is
// up, since the panel covers it.
bool TestAds::Core::overlay(const PointerEvent& e) {
  if (shown == Kind::None) return banner_hit(e);
  if (e.type == PointerEvent::Down) {
    const Layout l = layout_for(engine.camera());
    const Vec3 w = engine.camera().screen_to_world({e.x, e.y, 0});
    const float h = l.close_side * 0.5f;
    // Must stay the same rectangle as in close_button_rect(), whose centre close_fullscreen()
    // presses.
    const Rect r{l.close_pos.x - h, l.close_pos.y - h, l.close_pos.x + h, l.close_pos.y + h};
    if (r.contains({w.x, w.y})) close_now(true);
  }
  return true;  // the game sees nothing while a full-screen ad is up
}

// A banner view takes the touches on it, as a mobile SDK's does; the test creative opens nothing.
bool TestAds::Core::banner_hit(const PointerEvent& e) {
  Object* b = obj(banner_obj);
  if (!b || !b->active()) return false;
  const Layout l = layout_for(engine.camera());
  const Vec3 w = engine.camera().screen_to_world({e.x, e.y, 0});
  const Rect r{l.banner_pos.x - l.banner_size.x * 0.5f, l.banner_pos.y - l.banner_size.y * 0.5f,
               l.banner_pos.x + l.banner_size.x * 0.5f, l.banner_pos.y + l.banner_size.y * 0.5f};
  // Each event is judged by its own position, whatever its type: moves and releases on the strip
  // are consumed as well as presses.
  if (!r.contains({w.x, w.y})) return false;
  if (e.type == PointerEvent::Down) engine.log().info("test ads: banner tapped (a test advert opens nothing)");
  return true;
}

// Fits whatever creatives exist to the current camera. It runs every late frame and right after a
// creative is made, so a new one does not wait a frame for its place. Objects are looked up by id
// each time and skipped when absent.
void TestAds::Core::apply_layout() {
  const Layout l = layout_for(engine.camera());
  if (Object* b = obj(banner_obj)) {
    b->set_position({l.banner_pos.x, l.banner_pos.y, 0});
    b->sprite->size = l.banner_size;
    if (Object* t = obj(banner_label)) {
      t->set_position({l.banner_pos.x, l.banner_pos.y, 0});
      t->text->size = l.banner_size.y * 0.42f;
    }
  }
  Object* root = obj(fs_root);
  if (!root) return;
  root->set_position({l.center.x, l.center.y, 0});
  root->sprite->size = {l.view_w, l.view_h};
  // `dy` and `size` are fractions of the view height: in a view 10 high the title sits 1.6 above
  // the centre with a text size of 1.3.
  auto place = [&](ObjectId id, float dy, float size) {
    if (Object* t = obj(id)) {
      t->set_position({l.center.x, l.center.y + dy * l.view_h, 0});
      t->text->size = size * l.view_h;
    }
  };
  place(fs_title, 0.16f, 0.13f);
  place(fs_kind, 0.0f, 0.065f);
  if (Object* n = obj(fs_note); n && shown == Kind::Rewarded) {
    // The length is read afresh on each call, so changing rewarded_seconds affects a video already
    // playing.
    const double left = shown_at + settings.rewarded_seconds - engine.real_time();
    // Rounds up, so 4.2 seconds left reads "Reward in 5 s". Taking off the slack first keeps
    // 3.0000005 at 3 instead of 4. The text changes at the same threshold at which late_frame
    // grants the reward.
    n->text->text = left > kDueSlack
                        ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left - kDueSlack))) + " s"
                        : "Reward earned";
  }
  place(fs_note, -0.14f, 0.05f);
  if (Object* c = obj(fs_close)) {
    c->set_position({l.close_pos.x, l.close_pos.y, 0});
    c->sprite->size = {l.close_side, l.close_side};
  }
}

// --- the SDK object ---

TestAds::TestAds(Engine& engine, TestAdsSettings settings)
    : core_(std::make_shared<Core>(engine, std::move(settings))) {
  // The hooks hold a plain pointer, which is valid because the destructor removes them before the
  // core goes.
  Core* c = core_.get();
  // The earlier hooks are moved out before being replaced and are called from the new ones: the
  // earlier overlay gets the events not consumed here, the earlier late-frame hook runs after
  // ours.
  c->prev_overlay = std::move(engine.input_overlay);
  c->prev_late = std::move(engine.on_late_frame);
  engine.input_overlay = [c](const PointerEvent& e) {
    return c->overlay(e) || (c->prev_overlay && c->prev_overlay(e));
  };
  engine.on_late_frame = [c] {
    c->late_frame();
    if (c->prev_late) c->prev_late();
  };
  // The back key closes a full-screen ad as its close button does, and nothing else.
  c->back_handler = engine.add_back_handler(kOrder, [c] {
    if (c->shown == Core::Kind::None) return false;
    c->close_now(true);
    return true;
  });
  ads::AdsSdk::install(engine, this);
}

// Unhooks from the engine first, then removes the creatives. Assigning the saved hooks overwrites
// whatever is installed at that moment, so a hook wrapped around these later must already be gone.
TestAds::~TestAds() {
  Engine& e = core_->engine;
  ads::AdsSdk::install(e, nullptr);
  e.remove_back_handler(core_->back_handler);
  e.input_overlay = std::move(core_->prev_overlay);
  e.on_late_frame = std::move(core_->prev_late);
  core_->remove_creatives();
  // Undelivered events are dropped, and with them the ads that nothing else kept alive.
  core_->queue.clear();
}

// Reports success in a later frame, not during the call. `done` must hold a callable, as it is
// invoked without a check.
void TestAds::initialize(std::function<void(const ads::InitializationStatus&)> done) {
  core_->post(0, [done = std::move(done)] { done(ads::InitializationStatus{true}); });
}

void TestAds::set_ios_app_pause_on_background(bool) {}

// Read when a load is asked for, so it changes neither ads already loaded nor outcomes already
// pending.
void TestAds::set_request_configuration(const ads::RequestConfiguration& config) { core_->config = config; }

// Size and position are ignored: the strip spans the top of the view. The caller must keep the
// returned pointer, since the core holds only a weak one.
std::shared_ptr<ads::BannerView> TestAds::create_banner(const std::string& unit_id, ads::AdSize, ads::AdPosition) {
  auto b = std::make_shared<TestBanner>(core_, unit_id);
  core_->banners.push_back(b);
  return b;
}

// The core does not register the ad here; it learns of it when it is shown.
std::shared_ptr<ads::InterstitialAd> TestAds::create_interstitial(const std::string& unit_id) {
  return std::make_shared<TestInterstitial>(core_, unit_id);
}

std::shared_ptr<ads::RewardedAd> TestAds::create_rewarded(const std::string& unit_id) {
  return std::make_shared<TestRewarded>(core_, unit_id);
}

// A live reference. Fill and latency are used at the moment of a load, so pending loads keep their
// outcome and due time.
TestAdsSettings& TestAds::settings() { return core_->settings; }

std::string TestAds::fullscreen_shown() const {
  switch (core_->shown) {
    case Core::Kind::Interstitial:
      return "interstitial";
    case Core::Kind::Rewarded:
      return "rewarded";
    case Core::Kind::None:
      break;
  }
  return {};
}

std::optional<Rect> TestAds::close_button_rect() const {
  if (core_->shown == Core::Kind::None) return std::nullopt;
  const Layout l = layout_for(core_->engine.camera());
  const float h = l.close_side * 0.5f;
  return Rect{l.close_pos.x - h, l.close_pos.y - h, l.close_pos.x + h, l.close_pos.y + h};
}

// True means that the press was queued, not that the ad has closed: that happens when the overlay
// receives the press.
bool TestAds::close_fullscreen(std::string& error) {
  const auto r = close_button_rect();
  if (!r) {
    error = "no full-screen ad is shown";
    return false;
  }
  const Vec2 m = r->center();
  // Turns the centre back into screen coordinates, as the overlay converts the event to world
  // coordinates again.
  const Vec3 s = core_->engine.camera().world_to_screen({m.x, m.y, 0});
  core_->engine.input().push({PointerEvent::Down, 0, s.x, s.y});
  core_->engine.input().push({PointerEvent::Up, 0, s.x, s.y});
  return true;
}

// A view that is hidden or still loading counts as existing and gives false; destroyed and expired
// views are passed over.
std::optional<bool> TestAds::banner_shown() const {
  bool any_view = false, any_visible = false;
  for (auto& w : core_->banners) {
    auto b = w.lock();
    if (!b || b->destroyed()) continue;
    any_view = true;
    any_visible = any_visible || b->visible();
  }
  if (!any_view) return std::nullopt;
  return any_visible;
}

const std::vector<std::string>& TestAds::loads() const { return core_->loads; }

}  // namespace eng
