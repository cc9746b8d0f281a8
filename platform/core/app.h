// Application services: quit, open an address, the app's identifier, internet reachability.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Log;

class App {
 public:
  explicit App(Log& log) : log_(log) {}

  // Ends the process after the current frame.
  void quit() { quit_ = true; }
  bool quit_requested() const { return quit_; }

  // Only addresses that pass eng::link_opens are opened; anything else is refused and logged.
  // The back end's opener does the opening (SDL_OpenURL); headless, requests are recorded.
  // Every address opened is logged as `opened address "URL"`. Game code opens addresses only
  // through the parental gate (monetisation/ParentGate.h).
  bool open_url(const std::string& url);
  static bool url_allowed(const std::string& url);
  std::function<bool(const std::string&)> opener;
  const std::vector<std::string>& opened() const { return opened_; }

  std::string identifier = "com.tidyhome.game";
  // 0 not reachable, 1 carrier data, 2 local network.
  int reachability() const { return reachability_; }
  void set_reachability(int r) { reachability_ = r; }

 private:
  Log& log_;
  bool quit_ = false;
  int reachability_ = 2;
  std::vector<std::string> opened_;
};

}  // namespace eng
