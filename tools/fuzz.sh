#!/usr/bin/env bash
# Runs the libFuzzer harnesses of fuzz/ for longer than the test build's corpus replay does.
#   tools/fuzz.sh SECONDS [HARNESS...]      (default: every harness, SECONDS each)
# Builds them with clang into build-fuzz/ (fuzz/CMakeLists.txt), fuzzes each from its seed corpus
# and kept regression cases in a working corpus under build-fuzz/work/, and prints one line per
# harness with the executions run. A crash, a sanitizer report or a broken promise of a reader
# leaves its input in build-fuzz/artifacts/HARNESS/; fix the cause, then keep the input as a
# regression case in fuzz/regressions/HARNESS/ so that ./test.sh replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: tools/fuzz.sh SECONDS [HARNESS...]}
shift
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(scene_loader play_script prefs image_decode)

command -v clang++ >/dev/null || { echo "tools/fuzz.sh: clang++ is missing (Debian: clang, libclang-rt-dev)" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz >/dev/null
cmake --build build-fuzz -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
for h in "${harnesses[@]}"; do
  [ -x "build-fuzz/fuzz_$h" ] || { echo "tools/fuzz.sh: no harness \"$h\"" >&2; exit 1; }
  work=build-fuzz/work/$h artifacts=build-fuzz/artifacts/$h
  mkdir -p "$work" "$artifacts"
  opts=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" -rss_limit_mb=1024
        -timeout=10 -max_len=65536)
  [ -f "fuzz/$h.dict" ] && opts+=(-dict="fuzz/$h.dict")
  log=build-fuzz/work/$h.log
  run=0
  "build-fuzz/fuzz_$h" "${opts[@]}" "$work" "fuzz/corpus/$h" "fuzz/regressions/$h" >"$log" 2>&1 || run=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  corpus=$(find "$work" -type f | wc -l)
  if [ "$run" -ne 0 ]; then
    status=1
    echo "fuzz $h: FOUND A FAULT after ${execs:-?} executions; input in $artifacts/, log in $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|fuzz '"$h"':)' "$log" | head -n 3 | sed 's/^/    /'
  else
    echo "fuzz $h: ${execs:-?} executions in $seconds s, $cov, working corpus $corpus inputs, nothing found"
  fi
done
exit "$status"
