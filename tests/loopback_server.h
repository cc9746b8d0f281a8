// A loopback HTTP server for client tests: the test adds its answers to `http`, then start()
// binds it to a free port of 127.0.0.1 and serves from a thread of its own until the helper goes.
// Answers that stream without end watch `stopping`, raised first on the way out, so that the
// server can stop and its thread be joined.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackServer {
 public:
  httplib::Server http;
  std::atomic<bool> stopping{false};

  void start() {
    port_ = http.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http.listen_after_bind(); });
    // Bound already, so early connections wait in the backlog; still, let the loop start.
    for (int i = 0; i < 200 && !http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~LoopbackServer() {
    stopping = true;
    http.stop();
    if (thread_.joinable()) thread_.join();
  }
  // "http://127.0.0.1:PORT", to which a test adds its path.
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::thread thread_;
  int port_ = 0;
};

}  // namespace testing_support
