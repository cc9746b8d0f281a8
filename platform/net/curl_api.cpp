#include "platform/net/curl_api.h"

#include <initializer_list>

#include "platform/core/shared_library.h"

namespace eng {

namespace {

// The names libcurl's packages install, per platform (on Linux: Debian's GnuTLS flavour second,
// then the development package's link).
#if defined(_WIN32)
constexpr std::initializer_list<const char*> kCurlNames = {"libcurl.dll", "libcurl-x64.dll"};
#elif defined(__APPLE__)
constexpr std::initializer_list<const char*> kCurlNames = {"libcurl.4.dylib", "libcurl.dylib"};
#else
constexpr std::initializer_list<const char*> kCurlNames = {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"};
#endif

#define TIDY_CURL_FIND(f) TIDY_LIB_LOOKUP(f, "curl_" #f)

}  // namespace

const CurlApi* curl_api(std::string* error) {
  static const SharedLibrary<CurlApi> loaded = [] {
    auto opened = open_shared_library<CurlApi>(kCurlNames, [](void* lib, CurlApi& api) -> const char* {
      TIDY_CURL_FUNCTIONS(TIDY_CURL_FIND)
      return nullptr;
    });
    // Once for the process, here, where no other thread can be inside libcurl yet; it is not
    // cleaned up, as the library is never closed.
    if (opened.ok) {
      if (const CURLcode code = opened.api.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        opened.ok = false;
        opened.error = std::string("libcurl cannot start: ") + opened.api.easy_strerror(code);
      }
    }
    return opened;
  }();
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace eng
