#!/usr/bin/env bash
# The monkey on one scene, then the level's own play-through:
#   monkey_test.sh TIDYHOME SCENE SECONDS SEED
# 1. tidyhome --headless --monkey SECONDS --seed SEED --scene SCENE in a data folder of its own:
#    exit 0, its summary line, no error line but the ad manager's own, nothing on stderr from a
#    sanitizer.
# 2. The game starts again on the saved progress the monkey left: no complaint about the file.
# 3. For a level with a play-through (tests/scenarios/<level>_full.play): the monkey again from a
#    third and from two thirds of the way through it (--play with its first lines, then
#    --monkey for a third of SECONDS), so it meets the level's later steps too.
# 4. The play-through itself still passes, in a fresh process from a fresh load. It runs on a
#    fresh data folder: the scripts are written for a first visit (the bedroom's rate-us prompt,
#    for one, depends on earlier completions).
set -euo pipefail
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scene=$2 seconds=$3 seed=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tidy-monkey.XXXXXX")
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

fail() {
  echo "monkey_test ($scene): $*" >&2
  exit 1
}

status=0
"$bin" --headless --monkey "$seconds" --seed "$seed" --scene "$scene" --data-dir "$work/data" \
  >"$work/monkey.log" 2>"$work/monkey.err" || status=$?
# The checks of one monkey run: LOG STDERR STATUS WHAT
check_run() {
  local log=$1 err=$2 status=$3 what=$4 summary errors
  summary=$(grep '^monkey: [0-9.]* s of play' "$log" | tail -n 1 || true)
  if [ "$status" -ne 0 ] || [ -z "$summary" ]; then
    tail -n 30 "$log" >&2
    cat "$err" >&2
    fail "$what failed (exit $status): ${summary:-no summary}"
  fi
  if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$err"; then
    cat "$err" >&2
    fail "$what: a sanitizer reported"
  fi
  errors=$(grep '^error: ' "$log" | grep -vx 'error: Enter a valid package name in inspector view!' || true)
  [ -z "$errors" ] || fail "$what: error lines: $(echo "$errors" | sort | uniq -c | head -n 5)"
  echo "$what: $summary"
}
check_run "$work/monkey.log" "$work/monkey.err" "$status" "monkey on $scene"

# The saved progress reads back in a new game.
"$bin" --headless --scene "$scene" --data-dir "$work/data" --frames 30 >"$work/again.log" 2>&1 ||
  fail "the game did not start again on the monkey's saved progress: $(tail -n 3 "$work/again.log")"
if grep -q '^error: preferences file' "$work/again.log"; then fail "$(grep '^error: preferences file' "$work/again.log")"; fi

# The level's own play-through. The bathroom's scene is "scene1".
level=$scene
[ "$scene" = scene1 ] && level=bathroom
script=""
for name in "$scene" "$level"; do
  [ -f "$here/scenarios/${name}_full.play" ] && script="$here/scenarios/${name}_full.play" && break
done
if [ -n "$script" ]; then
  # In a folder of its own, so its screenshots go there and not over another test's.
  mkdir -p "$work/play"
  sed -n 's/^screenshot[[:space:]]\+\([^[:space:]]*\).*/\1/p' "$script" | while read -r shot; do
    mkdir -p "$work/play/$(dirname "$shot")"
  done
  lines=$(wc -l <"$script")
  for third in 1 2; do
    head -n $((lines * third / 3)) "$script" >"$work/part$third.play"
    status=0
    # From the first scene the play-through starts from, as it does.
    (cd "$work/play" && "$bin" --headless --play "$work/part$third.play" --monkey $((seconds / 3)) --seed "$seed" \
      --data-dir "$work/part$third") >"$work/part$third.log" 2>"$work/part$third.err" || status=$?
    check_run "$work/part$third.log" "$work/part$third.err" "$status" "monkey after $third/3 of $(basename "$script")"
  done
  (cd "$work/play" && "$bin" --headless --play "$script" --data-dir "$work/fresh") >"$work/play.log" 2>&1 || {
    tail -n 20 "$work/play.log" >&2
    fail "$(basename "$script") failed after the monkey run"
  }
  tail -n 1 "$work/play.log"
fi
