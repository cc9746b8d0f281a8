#include "platform/app.h"

#include "platform/log.h"

namespace eng {

bool App::url_allowed(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "market://"}) {
    const std::string s = scheme;
    if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) {
      // No blanks or control characters: an address, not a command line.
      for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
      return true;
    }
  }
  return false;
}

bool App::open_url(const std::string& url) {
  if (!url_allowed(url)) {
    log_.info("refused to open address \"" + url + "\": only http, https and market addresses are opened");
    return false;
  }
  opened_.push_back(url);
  if (opener) return opener(url);
  return true;
}

}  // namespace eng
