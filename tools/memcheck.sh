#!/usr/bin/env bash
# Every level played through once, headless, under valgrind's memcheck: reads of undefined
# memory, bad frees and accesses, and memory definitely lost at exit all count as errors.
#   tools/memcheck.sh [BUILD_DIR]        (default build-memcheck: an optimised build with symbols)
# Plays each tests/scenarios/*_full.play (one per level) and the demo script through the menus,
# each in a folder of its own (screenshots land there), and prints one line per script. Not part
# of ./test.sh: it takes about half a minute a level.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-memcheck}
command -v valgrind >/dev/null || { echo "tools/memcheck.sh: valgrind is missing (Debian: valgrind)" >&2; exit 1; }
if [ ! -x "$build/tidyhome" ] || [ $# -eq 0 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDY_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target tidyhome >/dev/null
fi
bin=$(cd "$build" && pwd)/tidyhome
work=$(mktemp -d "${TMPDIR:-/tmp}/tidy-memcheck.XXXXXX")
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

status=0
for script in tests/scenarios/*_full.play tests/scenarios/demo.play; do
  name=$(basename "$script" .play)
  dir=$work/$name
  mkdir -p "$dir/play"
  sed -n 's/^screenshot[[:space:]]\+\([^[:space:]]*\).*/\1/p' "$script" | while read -r shot; do
    mkdir -p "$dir/play/$(dirname "$shot")"
  done
  start=$(date +%s)
  run=0
  (cd "$dir/play" && valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
     --errors-for-leak-kinds=definite --num-callers=30 "$bin" --headless --play "$root/$script" --data-dir "$dir/data") \
    >"$dir/out.log" 2>"$dir/valgrind.log" || run=$?
  took=$(( $(date +%s) - start ))
  errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$dir/valgrind.log" | tail -n 1)
  lost=$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes.*/\1/p' "$dir/valgrind.log" | tail -n 1)
  played=$(grep '^play: ' "$dir/out.log" | tail -n 1 || true)
  if [ "$run" -ne 0 ]; then
    status=1
    echo "memcheck $name: FAILED (exit $run, ${errors:-?} errors, ${lost:-?} bytes definitely lost, ${took} s)"
    grep -E '^==[0-9]+== (Invalid|Conditional|Use of|Mismatched|Source and|Argument|[0-9,]+ bytes in)' "$dir/valgrind.log" | head -n 5 | sed 's/^/    /'
    [ -n "$played" ] && echo "    $played"
    cp "$dir/valgrind.log" "$root/$build/memcheck-$name.log" 2>/dev/null && echo "    full report: $build/memcheck-$name.log"
  else
    echo "memcheck $name: ${errors:-0} errors, ${lost:-0} bytes definitely lost, ${took} s; ${played#play: }"
  fi
done
exit "$status"
