#!/usr/bin/env bash
# The monkey's long run: every scene in scenes/ for SECONDS of play (default 600, ten
# game-minutes) with each of SEEDS seeds, with the checks of tests/monkey_test.sh (no error line,
# no sanitizer report, saved progress that reads back, the level's play-through afterwards).
# Prints each run's summary and how fast the game ran.
#   bench/monkey_long.sh TIDYHOME [SECONDS [SEEDS]]
# From the build: cmake -DTIDY_BENCH=ON ..., then cmake --build BUILD --target monkey_long
set -euo pipefail
bin=$1 seconds=${2:-600} seeds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
failed=0 runs=0
begin=$(date +%s)
for file in "$root"/scenes/*.json; do
  scene=$(basename "$file" .json)
  for seed in $(seq 1 "$seeds"); do
    start=$(date +%s)
    if out=$("$root/tests/monkey_test.sh" "$bin" "$scene" "$seconds" "$seed" 2>&1); then
      took=$(( $(date +%s) - start ))
      echo "$scene, seed $seed, ${took} s wall:"
      echo "$out" | grep '^monkey ' | sed 's/: monkey: /: /; s/^/    /'
    else
      failed=$((failed + 1))
      echo "$scene, seed $seed: FAILED"
      echo "$out" | tail -n 20 | sed 's/^/    /'
    fi
    runs=$((runs + 1))
  done
done
total=$(( $(date +%s) - begin ))
echo "monkey_long: $runs runs of $seconds s of play, $failed failed, ${total} s wall"
[ "$failed" -eq 0 ]
