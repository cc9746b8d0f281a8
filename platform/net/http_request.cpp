// What a request does when its transfer ends, the same for libcurl (http.cpp) and the
// browser's fetch (http_fetch.cpp).
#include <utility>

#include "platform/net/http.h"

namespace eng {

void HttpRequest::finish(HttpResult r) {
  result_ = std::move(r);
  if (result_.ok() && step_) step_(result_);
  if (!result_.ok()) result_.body.clear();
  {
    std::lock_guard<std::mutex> lock(mu_);
    done_.store(true, std::memory_order_release);
  }
  cv_.notify_all();
}

}  // namespace eng
