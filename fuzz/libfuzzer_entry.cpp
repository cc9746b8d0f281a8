// The libFuzzer entry point of one harness; fuzz/CMakeLists.txt builds it once per harness with
// TIDY_FUZZ_HARNESS naming the function.
#include "fuzz/harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tidy_fuzz::TIDY_FUZZ_HARNESS(data, size);
}
