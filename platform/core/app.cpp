/*
 * Checks an address, records and logs it, then hands it to the opener; a refusal at either stage
 * is logged and returns false.
 */
#include "platform/core/app.h"

#include "platform/core/link.h"
#include "platform/core/log.h"

namespace eng {

bool App::url_allowed(const std::string& url) { return link_opens(url); }

bool App::open_url(const std::string& url) {
  if (!url_allowed(url)) {
    log_.info("refused to open address \"" + url +
              "\": only plain http, https and market addresses of at most 2048 characters are opened");
    return false;
  }
  opened_.push_back(url);
  log_.info("opened address \"" + url + "\"");
  // With no opener set, the recorded request counts as opened.
  if (opener && !opener(url)) {
    log_.info("the system did not open address \"" + url + "\"");
    return false;
  }
  return true;
}

}  // namespace eng
