// The simple picture download: an HTTP GET whose body is decoded into pixels on the worker
// (platform/net/image_decode.h: header checked first, 2048 px a side at most) and made into a
// run-time texture on the main thread.
//
//   eng::ImageDownload pic(engine.services().get<eng::HttpClient>(), url);
//   co_await eng::wait_until([&] { return pic.done(); });
//   if (pic.ok()) tex = pic.make_texture(engine.textures()); else log(pic.error());
#pragma once
#include <memory>
#include <string>

#include "platform/core/textures.h"
#include "platform/net/http.h"
#include "platform/net/image_decode.h"

namespace eng {

class ImageDownload {
 public:
  ImageDownload(HttpClient& client, std::string url, HttpLimits limits = HttpLimits::image(),
                int max_side = kMaxImageSide);

  bool done() const { return request_->done(); }
  // Blocks until done() or for at most `limit` (runs in virtual time only; see HttpRequest).
  bool wait(std::chrono::milliseconds limit) const { return request_->wait(limit); }
  const std::shared_ptr<HttpRequest>& request() const { return request_; }
  // After done(): a picture arrived and decoded.
  bool ok() const { return request_->result().ok(); }
  // After done(): why there is no picture (network, HTTP status, size, format, decoder).
  const std::string& error() const { return request_->result().error; }
  const HttpResult& result() const { return request_->result(); }
  // Main thread, after done() and ok(): a texture with the picture's pixels (0 otherwise). The
  // pixels move into the store, so a second call gives 0.
  TextureId make_texture(TextureStore& store);

 private:
  std::shared_ptr<DecodedImage> image_;
  std::shared_ptr<HttpRequest> request_;
};

}  // namespace eng
