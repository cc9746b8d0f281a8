#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and sanitizers, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --with-tests --with package --with cross
tools/check-format.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DTIDY_WERROR=ON -DTIDY_SANITIZE=ON -DTIDY_TESTS=ON
cmake --build build-test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 600
# The web build's tests: when the SDL2 family for WebAssembly is cached (./web.sh made it) or
# TIDY_WEB=1; otherwise one line says they were skipped.
tools/web/test.sh build-test/tidyhome
