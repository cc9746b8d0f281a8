#include "monetisation/LoadImage.h"

#include <chrono>

#include "game/GameManager.h"
#include "monetisation/Promotion.h"

TIDY_REGISTER(LoadImage);

void LoadImage::start() {
  if (promo_settings(engine()).server.empty()) {
    engine().log().info("promotion off: no promotion server address set");
    return;
  }
  running_ = 3;
  start_routine(DownloadPicture());
  start_routine(DownloadText("link", promo::kLinkPath, &LoadImage::StoreLink));
  start_routine(DownloadText("switch", promo::kStatusPath, &LoadImage::StoreSwitch));
}

eng::HttpClient& LoadImage::client() const {
  eng::HttpClient* set = promo_settings(engine()).client;
  return set ? *set : engine().services().get<eng::HttpClient>();
}

bool LoadImage::offline() const { return engine().app().reachability() == 0; }

std::function<bool()> LoadImage::Arrived(const std::shared_ptr<eng::HttpRequest>& req, const eng::HttpLimits& limits) {
  if (!engine().config().headless) return [req] { return req->done(); };
  eng::Engine& e = engine();
  const double due = e.real_time() + kHeadlessAnswerSeconds;
  // The worker ends every transfer within its total timeout; the margin covers the hand-over.
  const auto limit = std::chrono::milliseconds(limits.total_timeout_ms + 2000);
  return [&e, req, due, limit] { return e.real_time() + 1e-9 >= due && (req->done() || req->wait(limit)); };
}

// Each routine ends by counting itself done; the steps after the wait are plain functions.

eng::Routine LoadImage::DownloadPicture() {
  if (!offline()) {
    const PromoSettings& s = promo_settings(engine());
    WebUrl = promo::address(s.server, promo::kImagePath);
    Link = std::make_unique<eng::ImageDownload>(client(), WebUrl, s.imageLimits);
    co_await eng::wait_until(Arrived(Link->request(), s.imageLimits));
    StorePicture();
  }
  --running_;
}

void LoadImage::StorePicture() {
  if (!Link->ok()) {
    engine().log().info("promotion picture not stored: " + promo::for_log(Link->error()));
    return;
  }
  tex = Link->make_texture(engine().textures());
  GameManager& gm = GameManager::Instance(engine());
  if (gm.texture && gm.texture != tex) engine().textures().release(gm.texture);
  gm.texture = tex;
}

// The link and the switch are short texts: one routine fetches either, logs a failure naming
// the request ("link" or "switch") and hands an answer to its store step.
eng::Routine LoadImage::DownloadText(const char* what, const char* path,
                                     void (LoadImage::*store)(const std::string& body)) {
  if (!offline()) {
    const PromoSettings& s = promo_settings(engine());
    auto req = client().get(promo::address(s.server, path), s.textLimits);
    co_await eng::wait_until(Arrived(req, s.textLimits));
    const eng::HttpResult& r = req->result();
    if (r.ok()) (this->*store)(r.body);
    else engine().log().info(std::string("promotion ") + what + " request failed: " + promo::for_log(r.error));
  }
  --running_;
}

void LoadImage::StoreLink(const std::string& body) {
  GameManager& gm = GameManager::Instance(engine());
  if (const auto link = promo::accept_link(body)) {
    gm.link = *link;
    engine().log().info(gm.link);
  } else {
    gm.link.clear();  // not an address the game opens: no link
    engine().log().info("promotion link refused: \"" + promo::for_log(promo::trim(body)) + "\"");
  }
}

void LoadImage::StoreSwitch(const std::string& body) {
  GameManager& gm = GameManager::Instance(engine());
  gm.boolyesno = promo::trim(body);
  engine().log().info(promo::for_log(gm.boolyesno));
}
