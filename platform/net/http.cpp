#include "platform/net/http.h"

#include <SDL.h>
#include <curl/curl.h>

#include <utility>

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
  std::vector<std::shared_ptr<HttpRequest>> incoming;  // handed over under mu
  bool stop = false;
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;

  void start(const std::shared_ptr<HttpRequest>& req) {
    auto t = std::make_unique<Transfer>();
    t->request = req;
    t->max_bytes = req->limits().max_bytes;
    CURL* e = curl_easy_init();
    if (!e) {
      req->finish(failed("cannot start a transfer"));
      return;
    }
    t->easy = e;
    const HttpLimits& l = req->limits();
    curl_easy_setopt(e, CURLOPT_URL, req->url().c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, l.max_redirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, l.connect_timeout_ms);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, l.total_timeout_ms);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(l.max_bytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "TidyHome/1.0");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      curl_easy_cleanup(e);
      req->finish(failed("cannot start a transfer"));
      return;
    }
    transfers.push_back(std::move(t));
  }

  void finish(Transfer* t, CURLcode code) {
    HttpResult r;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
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
      else r.error = std::string(curl_easy_strerror(code)) + (t->errbuf[0] ? std::string(": ") + t->errbuf : "");
    }
    if (auto req = t->request.lock()) req->finish(std::move(r));
    drop(t);
  }

  void drop(Transfer* t) {
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
    std::erase_if(transfers, [t](const std::unique_ptr<Transfer>& p) { return p.get() == t; });
  }

  void run() {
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
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) finish(t, m->data.result);
      }
      curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    while (!transfers.empty()) drop(transfers.back().get());
    // Worker steps may decode with SDL, whose per-thread error text lives until freed here.
    SDL_TLSCleanup();
  }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  worker_->multi = curl_multi_init();
  thread_ = std::thread([w = worker_.get()] { w->run(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard<std::mutex> lock(worker_->mu);
    worker_->stop = true;
  }
  curl_multi_wakeup(worker_->multi);
  thread_.join();
  curl_multi_cleanup(worker_->multi);
  curl_global_cleanup();
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url, HttpLimits limits, HttpRequest::WorkerStep step) {
  auto req = std::make_shared<HttpRequest>(std::move(url), limits, std::move(step));
  {
    std::lock_guard<std::mutex> lock(worker_->mu);
    worker_->incoming.push_back(req);
  }
  curl_multi_wakeup(worker_->multi);
  return req;
}

}  // namespace eng
