// libcurl, opened at the first HTTP request instead of by the dynamic loader at start-up: the
// game makes no request unless a promotion server is set, and libcurl brings two dozen libraries
// with it (OpenSSL, GnuTLS, Kerberos, LDAP...) that would otherwise be mapped and initialised
// before the first frame. The HTTP client calls libcurl only through this table, so the program
// does not link it.
//
// Opened once, on the first call from any thread, and kept for the life of the process. Each
// slot is the libcurl function with its "curl_" prefix dropped: api->easy_setopt(...) for
// curl_easy_setopt (whose own name curl.h may define as a checking macro).
#pragma once
#include <curl/curl.h>

#include <string>

namespace eng {

// clang-format off
#define TIDY_CURL_FUNCTIONS(X)                                                                \
  X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_strerror) \
  X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) X(multi_perform)  \
  X(multi_poll) X(multi_wakeup) X(multi_info_read)
// clang-format on

#define TIDY_CURL_SLOT(f) decltype(&::curl_##f) f = nullptr;
struct CurlApi {
  TIDY_CURL_FUNCTIONS(TIDY_CURL_SLOT)
};
#undef TIDY_CURL_SLOT

// The table, with curl_global_init done, or null when libcurl (or one of its functions) cannot
// be found or does not start; `error` then says why (the same text on every call).
const CurlApi* curl_api(std::string* error = nullptr);

}  // namespace eng
