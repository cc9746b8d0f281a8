#!/usr/bin/env bash
# Runs the libFuzzer harnesses of fuzz/ for longer than the test build's corpus replay does.
#   tools/fuzz.sh SECONDS [HARNESS...]      (default: every harness, SECONDS each; FUZZ_JOBS=N
#                                           builds with N jobs instead of one per core)
# Builds them with clang into build-fuzz/ (fuzz/CMakeLists.txt), fuzzes each from its seed corpus
# and kept regression cases in a working corpus under build-fuzz/work/, and prints one line per
# harness with the executions run. A crash, a sanitizer report or a broken promise of a reader
# leaves its input in build-fuzz/artifacts/HARNESS/; fix the cause, then keep the input as a
# regression case in fuzz/regressions/HARNESS/ so that ./test.sh replays it from then on.
#
# Every harness named runs, whatever an earlier one did. The exit status is 0 only when each
# harness started, ran inputs and found nothing; a harness that cannot start (not built, a
# folder missing, libFuzzer refusing its options) is reported as such, never passed over.
# Runs from a fresh clone: a harness without kept regression cases has no folder for them.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: tools/fuzz.sh SECONDS [HARNESS...]}
case $seconds in
  '' | *[!0-9]* | 0) echo "tools/fuzz.sh: SECONDS must be a whole number above 0, not \"$seconds\"" >&2; exit 2 ;;
esac
shift
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(scene_loader play_script prefs image_decode)

command -v clang++ >/dev/null || { echo "tools/fuzz.sh: clang++ is missing (Debian: clang, libclang-rt-dev)" >&2; exit 1; }
if ! CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz >build-fuzz.configure.log 2>&1; then
  echo "tools/fuzz.sh: configuring the fuzzers failed:" >&2
  tail -n 20 build-fuzz.configure.log >&2
  exit 1
fi
rm -f build-fuzz.configure.log
if ! cmake --build build-fuzz -j "${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}" >build-fuzz/build.log 2>&1; then
  echo "tools/fuzz.sh: building the fuzzers failed (build-fuzz/build.log):" >&2
  grep -E 'error|Error' build-fuzz/build.log | head -n 20 >&2
  exit 1
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
for h in "${harnesses[@]}"; do
  if [ ! -x "build-fuzz/fuzz_$h" ]; then
    echo "fuzz $h: CANNOT START: no harness build-fuzz/fuzz_$h (harnesses: fuzz/*_fuzz.cpp)"
    status=1
    continue
  fi
  if [ ! -d "fuzz/corpus/$h" ]; then
    echo "fuzz $h: CANNOT START: no seed corpus fuzz/corpus/$h/"
    status=1
    continue
  fi
  work=build-fuzz/work/$h artifacts=build-fuzz/artifacts/$h
  mkdir -p "$work" "$artifacts"
  folders=("$work" "fuzz/corpus/$h")
  [ -d "fuzz/regressions/$h" ] && folders+=("fuzz/regressions/$h")
  opts=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" -rss_limit_mb=1024
        -timeout=10 -max_len=65536)
  [ -f "fuzz/$h.dict" ] && opts+=(-dict="fuzz/$h.dict")
  log=build-fuzz/work/$h.log
  before=$(find "$artifacts" -type f | wc -l)
  run=0
  "build-fuzz/fuzz_$h" "${opts[@]}" "${folders[@]}" >"$log" 2>&1 || run=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
  corpus=$(find "$work" -type f | wc -l)
  found=$(( $(find "$artifacts" -type f | wc -l) - before ))
  if [ "$run" -ne 0 ] && [ "$found" -gt 0 ]; then
    status=1
    echo "fuzz $h: FOUND A FAULT after ${execs:-?} executions; input in $artifacts/, log in $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|fuzz '"$h"':)' "$log" | head -n 3 | sed 's/^/    /' || true
  elif [ "$run" -ne 0 ]; then
    status=1
    echo "fuzz $h: FAILED with exit status $run and no input kept; log in $log:"
    tail -n 5 "$log" | sed 's/^/    /'
  elif [ -z "$execs" ] || [ "$execs" -eq 0 ]; then
    status=1
    echo "fuzz $h: DID NOT RUN: no executions counted; log in $log:"
    tail -n 5 "$log" | sed 's/^/    /'
  else
    echo "fuzz $h: $execs executions in $seconds s, ${cov:-cov: ?}, working corpus $corpus inputs, nothing found"
  fi
done
exit "$status"
