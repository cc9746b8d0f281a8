#!/usr/bin/env bash
# The tests under ThreadSanitizer: the HTTP client's worker, the raster workers and the mixer's
# audio thread run beside the main thread, and ./test.sh's AddressSanitizer build cannot watch
# their races (the two sanitizers do not go in one build).
#   tools/tsan.sh [CTEST_REGEX]     (default: every unit test and play script)
# Builds build-tsan/ with -DTIDY_TSAN=ON and runs ctest there; a data race, a lock-order
# inversion or a thread leak fails its test with the report. Not part of ./test.sh: a second
# full build and the slower run would not fit CI's time on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TSAN_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTIDY_WERROR=ON -DTIDY_TSAN=ON -DTIDY_TESTS=ON -DTIDY_LINT=OFF >/dev/null
cmake --build build-tsan -j "$jobs" >/dev/null
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
args=(--test-dir build-tsan --output-on-failure -j "$jobs" --timeout 900)
[ $# -gt 0 ] && args+=(-R "$1")
ctest "${args[@]}"
