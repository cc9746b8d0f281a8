/*
 * Decodes a downloaded body into a shared pixel buffer, which a later call empties into a texture.
 */
#include "platform/net/http_image.h"

#include <utility>

namespace eng {

ImageDownload::ImageDownload(HttpClient& client, std::string url, HttpLimits limits, int max_side)
    : image_(std::make_shared<DecodedImage>()) {
  // Captures the shared buffer, not this, so the step may outlive the ImageDownload.
  request_ = client.get(std::move(url), limits, [image = image_, max_side](HttpResult& r) {
    std::string error;
    if (!decode_image(r.body, max_side, *image, error)) {
      r.content_error = true;
      r.error = error;
      *image = {};
    }
    r.body.clear();  // the pixels are what is kept
  });
}

TextureId ImageDownload::make_texture(TextureStore& store) {
  // done() is tested first because until then the step may still be writing the result and pixels.
  if (!done() || !ok() || image_->rgba.empty()) return 0;
  const TextureId id = store.create(image_->width, image_->height, std::move(image_->rgba));
  *image_ = {};
  return id;
}

}  // namespace eng
