#include "platform/net/http.h"

#include <SDL.h>

#include <utility>

#include "platform/net/curl_api.h"

namespace eng {

bool HttpRequest::wait(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, limit, [this] { return done(); });
}

namespace {

// One transfer on the worker: its easy handle, the body so far, and the request it serves.
struct Transfer {
  CURL* easy = nullptr;
  std::weak_ptr<HttpRequest> request;
  size_t max_bytes = 0;
  std::string body;
  bool too_large = false;
  char errbuf[CURL_ERROR_SIZE] = {};
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * n;
  if (t->body.size() + bytes > t->max_bytes) {
    t->too_large = true;
    return 0;  // ends the transfer
  }
  t->body.append(data, bytes);
  return bytes;
}

// Ends the transfer early once nobody waits for it any more.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->request.expired() ? 1 : 0;
}

HttpResult failed(std::string why) {
  HttpResult r;
  r.network_error = true;
  r.error = std::move(why);
  return r;
}

std::string too_large_text(size_t cap) { return "response larger than " + std::to_string(cap) + " bytes"; }

}  // namespace

struct HttpClient::Worker {
  std::mutex mu;
  std::condition_variable wake;                        // until libcurl is open
  std::vector<std::shared_ptr<HttpRequest>> incoming;  // handed over under mu
  bool stop = false;
  CURLM* multi = nullptr;  // set under mu once libcurl is open; then it wakes the worker
  const CurlApi* curl = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;

  void start(const std::shared_ptr<HttpRequest>& req) {
    auto t = std::make_unique<Transfer>();
    t->request = req;
    t->max_bytes = req->limits().max_bytes;
    CURL* e = curl->easy_init();
    if (!e) {
      req->finish(failed("cannot start a transfer"));
      return;
    }
    t->easy = e;
    const HttpLimits& l = req->limits();
    curl->easy_setopt(e, CURLOPT_URL, req->url().c_str());
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(e, CURLOPT_MAXREDIRS, l.max_redirects);
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, l.connect_timeout_ms);
    curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, l.total_timeout_ms);
    curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.max_bytes));
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl->easy_setopt(e, CURLOPT_USERAGENT, "TidyHome/1.0");
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl->easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
    curl->easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl->multi_add_handle(multi, e) != CURLM_OK) {
      curl->easy_cleanup(e);
      req->finish(failed("cannot start a transfer"));
      return;
    }
    transfers.push_back(std::move(t));
  }

  void finish(Transfer* t, CURLcode code) {
    HttpResult r;
    long status = 0;
    curl->easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    if (code == CURLE_OK) {
      if (status >= 400) {
        r.http_error = true;
        r.error = "HTTP error " + std::to_string(status);
      } else {
        r.body = std::move(t->body);
      }
    } else {
      r.network_error = true;
      if (t->too_large || code == CURLE_FILESIZE_EXCEEDED) r.error = too_large_text(t->max_bytes);
      else r.error = std::string(curl->easy_strerror(code)) + (t->errbuf[0] ? std::string(": ") + t->errbuf : "");
    }
    if (auto req = t->request.lock()) req->finish(std::move(r));
    drop(t);
  }

  void drop(Transfer* t) {
    curl->multi_remove_handle(multi, t->easy);
    curl->easy_cleanup(t->easy);
    std::erase_if(transfers, [t](const std::unique_ptr<Transfer>& p) { return p.get() == t; });
  }

  // Sleeps until the first request (or the end) and opens libcurl for it: a run that makes no
  // request never loads it. False when it ends first; when libcurl cannot be opened, every
  // request fails with the reason until the end.
  bool open_curl() {
    std::unique_lock<std::mutex> lock(mu);
    wake.wait(lock, [this] { return stop || !incoming.empty(); });
    if (stop) return false;
    lock.unlock();
    std::string why;
    const CurlApi* api = curl_api(&why);
    CURLM* m = api ? api->multi_init() : nullptr;
    if (api && !m) why = "libcurl cannot make a multi handle";
    lock.lock();
    if (m) {
      curl = api;
      multi = m;
      return true;
    }
    for (;;) {
      std::vector<std::shared_ptr<HttpRequest>> fresh;
      fresh.swap(incoming);
      lock.unlock();
      for (auto& r : fresh) r->finish(failed(why));
      lock.lock();
      wake.wait(lock, [this] { return stop || !incoming.empty(); });
      if (stop) return false;
    }
  }

  void run() {
    if (open_curl()) transfer();
    // Worker steps may decode with SDL, whose per-thread error text lives until freed here.
    SDL_TLSCleanup();
  }

  void transfer() {
    for (;;) {
      std::vector<std::shared_ptr<HttpRequest>> fresh;
      {
        std::lock_guard<std::mutex> lock(mu);
        if (stop) break;
        fresh.swap(incoming);
      }
      for (auto& r : fresh) start(r);
      fresh.clear();  // the transfers hold weak references only
      int running = 0;
      curl->multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* m = curl->multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl->easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) finish(t, m->data.result);
      }
      curl->multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    while (!transfers.empty()) drop(transfers.back().get());
    curl->multi_cleanup(multi);
  }

  // Wakes the worker for a new request or the end, wherever it sleeps.
  void nudge() {
    CURLM* m = nullptr;
    {
      std::lock_guard<std::mutex> lock(mu);
      m = multi;
    }
    if (m) curl->multi_wakeup(m);
    else wake.notify_one();
  }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {
  thread_ = std::thread([w = worker_.get()] { w->run(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard<std::mutex> lock(worker_->mu);
    worker_->stop = true;
  }
  worker_->nudge();
  thread_.join();
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url, HttpLimits limits, HttpRequest::WorkerStep step) {
  auto req = std::make_shared<HttpRequest>(std::move(url), limits, std::move(step));
  {
    std::lock_guard<std::mutex> lock(worker_->mu);
    worker_->incoming.push_back(req);
  }
  worker_->nudge();
  return req;
}

}  // namespace eng
