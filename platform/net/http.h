// HTTP GET on libcurl, off the main thread. libcurl is opened with the first request
// (curl_api.h), so a run that asks for nothing never loads it.
//
// How it works: an HttpClient owns one worker thread running a curl multi handle, so several
// requests are in flight together. get() queues a request and returns at once; the worker
// fills in the request's result and marks it done; the main thread polls done() once a frame,
// typically from a routine:
//
//   auto req = engine.services().get<eng::HttpClient>().get(url, eng::HttpLimits::text());
//   co_await eng::wait_until([req] { return req->done(); });
//   if (!req->result().ok()) log(req->result().error);
//
// What it guarantees:
// - Never blocks the caller on the network: get() only queues, done() only reads a flag.
// - Only http and https, for the first address and every redirect; at most `max_redirects`
//   redirects; a connect timeout and a total timeout.
// - A body larger than `max_bytes` (announced or received) ends the transfer with an error and
//   no body: nothing of it is kept.
// - A request whose handle is dropped is abandoned: the worker ends its transfer and nothing is
//   delivered.
// - Loopback addresses never go through a proxy.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

struct HttpLimits {
  long connect_timeout_ms = 5000;
  long total_timeout_ms = 20000;
  size_t max_bytes = 16 * 1024;
  long max_redirects = 3;

  // Text answers: 16 KiB. Images: 4 MiB.
  static HttpLimits text() { return {}; }
  static HttpLimits image() {
    HttpLimits l;
    l.max_bytes = 4 * 1024 * 1024;
    l.total_timeout_ms = 30000;
    return l;
  }
};

struct HttpResult {
  bool network_error = false;  // no complete answer: no connection, timeout, too large, refused
  bool http_error = false;     // an answer with status 400 or above
  bool content_error = false;  // an answer whose content the request's worker step refused
  long status = 0;             // the last answer's status, 0 without one
  std::string error;           // what went wrong, for the log; empty when ok
  std::string body;            // the whole body when ok; empty otherwise
  bool ok() const { return !network_error && !http_error && !content_error; }
};

class HttpRequest {
 public:
  // Runs on the worker after a successful transfer, before done() turns true: decoding that
  // should not take a frame's time. It may turn the result into an error.
  using WorkerStep = std::function<void(HttpResult&)>;

  const std::string& url() const { return url_; }
  bool done() const { return done_.load(std::memory_order_acquire); }
  // Blocks until done() or for at most `limit`; true when done. Only for runs in virtual time
  // (headless), where a frame waiting for the network changes nothing a player sees.
  bool wait(std::chrono::milliseconds limit) const;
  // Valid once done().
  const HttpResult& result() const { return result_; }

  // Worker side.
  HttpRequest(std::string url, HttpLimits limits, WorkerStep step)
      : url_(std::move(url)), limits_(limits), step_(std::move(step)) {}
  const HttpLimits& limits() const { return limits_; }
  void finish(HttpResult r);

 private:
  std::string url_;
  HttpLimits limits_;
  WorkerStep step_;
  HttpResult result_;
  std::atomic<bool> done_{false};
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
};

class HttpClient {
 public:
  HttpClient();
  // Ends every transfer and joins the worker.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues a GET. Keep the returned handle while waiting; dropping it abandons the request.
  std::shared_ptr<HttpRequest> get(std::string url, HttpLimits limits, HttpRequest::WorkerStep step = {});

  struct Worker;

 private:
  std::unique_ptr<Worker> worker_;
  std::thread thread_;
};

}  // namespace eng
