// The promotion server client: when it starts, three downloads run side by side (the picture,
// the promoted app's store link and the on/off switch) and leave their answers in the game
// state (GameManager: texture, link, boolyesno) for the popup (ShowImage).
//
// What is stored, and what is not:
// - The picture only when it arrived and decoded (header checked first, 2048 px a side at most):
//   a failed or broken picture leaves GameManager.texture as it was, so the popup never shows a
//   broken picture. A new picture replaces (and frees) the old one.
// - The link trimmed, and only as a market or http(s) address (monetisation/Promotion.h); any
//   other answer leaves the link unset. A failed request leaves it as it was.
// - The switch text trimmed; a failed request leaves it as it was.
// A failure is logged naming its request: "promotion picture not stored: …",
// "promotion link request failed: …", "promotion switch request failed: …".
// Nothing runs while the internet is unreachable or when no server address is set.
//
// Waiting: in a window each routine polls its request once a frame, and the game never waits
// for the network. Headless, time is virtual and a play script must see the same game on every
// run, so there an answer is taken exactly kHeadlessAnswerSeconds of virtual time after its
// request, the frame waiting for the worker if the answer is not in yet (never longer than the
// request's own timeout).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/net/http_image.h"

class LoadImage : public eng::Behaviour {
 public:
  static constexpr const char* kClassName = "LoadImage";
  static void reflect(eng::Reflect<LoadImage>&) {}

  static constexpr double kHeadlessAnswerSeconds = 0.1;

  std::string WebUrl;                        // the picture's address, set when its download starts
  eng::TextureId tex = 0;                    // the picture, once decoded
  std::unique_ptr<eng::ImageDownload> Link;  // the picture's download

  void start() override;
  // How many of the three downloads are still running.
  int running() const { return running_; }

 private:
  eng::HttpClient& client() const;
  bool offline() const;
  eng::Routine DownloadPicture();
  // Fetches a text answer at `path` of the promotion server and gives it to `store`.
  eng::Routine DownloadText(const char* what, const char* path, void (LoadImage::*store)(const std::string& body));
  std::function<bool()> Arrived(const std::shared_ptr<eng::HttpRequest>& req, const eng::HttpLimits& limits);
  void StorePicture();
  void StoreLink(const std::string& body);
  void StoreSwitch(const std::string& body);
  int running_ = 0;
};
