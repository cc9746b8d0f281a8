/*
 * Prints one line naming the harness and the failed promise, flushes it, then aborts.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/harnesses.h"

namespace tidy_fuzz {

void broken(const char* harness, const char* what, const char* detail) {
  // `detail` is dereferenced here, so it must not be null; an empty one drops the separator.
  std::fprintf(stderr, "fuzz %s: %s%s%s\n", harness, what, *detail ? ": " : "", detail);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tidy_fuzz
