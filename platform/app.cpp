/*
 * Checks each address given to open_url with link_opens: a refused one is logged, an accepted one
 * is recorded before the opener, if set, decides the result.
 */
#include "platform/app.h"

#include "platform/link.h"
#include "platform/log.h"

namespace eng {

bool App::url_allowed(const std::string& url) { return link_opens(url); }

bool App::open_url(const std::string& url) {
  if (!url_allowed(url)) {
    log_.info("refused to open address \"" + url + "\": only plain http, https and market addresses of at most 2048 characters are opened");
    return false;
  }
  opened_.push_back(url);
  if (opener) return opener(url);
  return true;
}

}  // namespace eng
