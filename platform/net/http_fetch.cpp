// HttpClient in the browser: the same interface as the libcurl client (http.cpp), on
// emscripten_fetch. There is no worker thread: the browser runs the transfers and calls back on
// the main thread between frames, where the request's worker step runs too.
//
// What differs from the desktop, because the browser decides it:
// - Redirects are followed by the browser (it refuses schemes other than http and https and
//   stops after its own limit); the page cannot count them.
// - There is one timeout, the total one; a connect timeout is part of it.
// - An answer the server does not allow this page to read (CORS) is a network error.
// The caps hold as on the desktop: only http and https addresses are fetched, and a body larger
// than max_bytes (announced or received) ends the transfer with an error and no body.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "platform/net/http.h"

namespace eng {

// Nothing can arrive while the only thread waits, so this never blocks.
bool HttpRequest::wait(std::chrono::milliseconds) const { return done(); }

namespace {

HttpResult failed(std::string why) {
  HttpResult r;
  r.network_error = true;
  r.error = std::move(why);
  return r;
}

bool http_address(const std::string& url) {
  auto starts = [&url](const char* p) {
    const size_t n = std::strlen(p);
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace

struct Transfer {
  emscripten_fetch_t* fetch = nullptr;
  std::weak_ptr<HttpRequest> request;
  size_t max_bytes = 0;
  HttpClient::Worker* owner = nullptr;
  bool finished = false;  // the result was handed over (perhaps inside emscripten_fetch itself)
};

struct HttpClient::Worker {
  std::vector<std::unique_ptr<Transfer>> transfers;

  static void on_success(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    HttpResult r;
    r.status = f->status;
    if (f->numBytes > t->max_bytes) {
      r = failed("response larger than " + std::to_string(t->max_bytes) + " bytes");
      r.status = f->status;
    } else {
      r.body.assign(f->data, static_cast<size_t>(f->numBytes));
    }
    t->owner->finish(t, std::move(r), false);
  }

  static void on_error(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    HttpResult r;
    r.status = f->status;
    if (f->status >= 400 && f->status < 1000) {
      r.http_error = true;
      r.error = "HTTP error " + std::to_string(f->status);
    } else {
      r.status = 0;
      r.network_error = true;
      r.error = "no answer (the server cannot be reached, took too long, or does not let this page read it)";
    }
    t->owner->finish(t, std::move(r), false);
  }

  // Ends a transfer early once nobody waits for it or its body is too large.
  static void on_progress(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    const uint64_t seen = std::max<uint64_t>(f->totalBytes, f->dataOffset + f->numBytes);
    if (seen > t->max_bytes)
      t->owner->finish(t, failed("response larger than " + std::to_string(t->max_bytes) + " bytes"), true);
    else if (t->request.expired()) t->owner->finish(t, {}, true);
  }

  // Hands the result over and forgets the transfer. `in_flight`: the browser is still loading,
  // so its request is aborted first (emscripten_fetch_close alone would leave it running and
  // writing into the freed fetch).
  void finish(Transfer* t, HttpResult r, bool in_flight) {
    t->finished = true;
    if (auto req = t->request.lock()) req->finish(std::move(r));
    close(t, in_flight);
    std::erase_if(transfers, [t](const std::unique_ptr<Transfer>& p) { return p.get() == t; });
  }

  static void close(Transfer* t, bool in_flight) {
    emscripten_fetch_t* f = t->fetch;
    if (!f) return;
    t->fetch = nullptr;
    f->__attributes.onsuccess = nullptr;
    f->__attributes.onerror = nullptr;
    f->__attributes.onprogress = nullptr;
    if (in_flight) {
      EM_ASM(
          {
            var x = Fetch.xhrs[$0 - 1];
            if (x) x.abort();
          },
          f->id);
    }
    emscripten_fetch_close(f);
  }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

HttpClient::~HttpClient() {
  for (auto& t : worker_->transfers) Worker::close(t.get(), true);
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url, HttpLimits limits, HttpRequest::WorkerStep step) {
  auto req = std::make_shared<HttpRequest>(std::move(url), limits, std::move(step));
  if (!http_address(req->url())) {
    req->finish(failed("only http and https addresses are fetched"));
    return req;
  }
  auto t = std::make_unique<Transfer>();
  t->request = req;
  t->max_bytes = limits.max_bytes;
  t->owner = worker_.get();
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(1L, limits.total_timeout_ms));
  attr.onsuccess = &Worker::on_success;
  attr.onerror = &Worker::on_error;
  attr.onprogress = &Worker::on_progress;
  attr.userData = t.get();
  emscripten_fetch_t* f = emscripten_fetch(&attr, req->url().c_str());
  if (t->finished) {  // refused at once: the error is already handed over
    t->fetch = f;
    Worker::close(t.get(), false);
    return req;
  }
  if (!f) {
    req->finish(failed("cannot start a transfer"));
    return req;
  }
  t->fetch = f;
  worker_->transfers.push_back(std::move(t));
  return req;
}

}  // namespace eng
#endif
