#!/usr/bin/env bash
# The game in a real window under a virtual X display:
#   1. the window back end (unit_tests' WindowSmoke tests): synthetic SDL mouse, touch, key and
#      quit events reach the game, a tap on a button sends its message, the frame reads back;
#   2. tidyhome itself: opens its window on the main menu, stops after N frames and writes its
#      last frame as a PNG; then runs a short play script there in the window (the back key opens
#      the exit dialog, "no" closes it).
# Usage: window_smoke_test.sh UNIT_TESTS TIDYHOME. Exit 77 (skipped) without xvfb-run.
set -uo pipefail
tests=$1 app=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "SKIP: xvfb-run is not installed (Debian package xvfb); the window smoke test needs a virtual display"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# A random first display number: xvfb-run -a alone races with other virtual displays starting
# at the same moment (parallel tests, benchmarks).
xvfb() { xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@"; }
failed=0

echo "== window back end"
if ! TIDY_WINDOW_SMOKE=1 xvfb "$tests" --gtest_filter='WindowSmoke.*' --gtest_brief=1; then
  echo "FAIL: the window back end's smoke tests"
  failed=1
fi

echo "== tidyhome in a window"
help=$("$app" --help 2>&1)
missing=""
for flag in --window --scene --frames --screenshot --data-dir --play; do
  grep -q -- "$flag" <<<"$help" || missing="$missing $flag"
done
if [[ -n $missing ]]; then
  echo "FAIL: tidyhome --help does not list:$missing (the smoke test runs:"
  echo "  tidyhome --window 640x360 --scene \"main menu\" --frames 90 --screenshot FILE --data-dir DIR"
  echo "  tidyhome --window 640x360 --play FILE --screenshot FILE --data-dir DIR)"
  exit 1
fi
# The main menu once the game has it, else the engine's fixture scene; then the play script
# (it needs the main menu).
scene="main menu"
if [[ ! -f "$here/../scenes/main menu.json" ]]; then
  scene=tests/fixtures/scenes/engine_fixture
  echo "note: no scenes/main menu.json yet: the window runs $scene and the play script is left out"
fi
for run in frames play; do
  if [[ $run == play ]]; then
    [[ $scene == "main menu" ]] || continue
    args=(--window 640x360 --play "$here/window_smoke_test.play" --screenshot "$tmp/$run.png" --data-dir "$tmp/data-$run")
  else
    args=(--window 640x360 --scene "$scene" --frames 90 --screenshot "$tmp/$run.png" --data-dir "$tmp/data-$run")
  fi
  out=$(xvfb "$app" "${args[@]}" 2>&1)
  rc=$?
  if [[ $rc -ne 0 ]]; then
    echo "FAIL: tidyhome ${args[*]} exited with $rc:"
    echo "$out" | tail -20
    failed=1
    continue
  fi
  # A PNG of the window's pixel size (IHDR width and height, big-endian, at bytes 16..23).
  size=$(od -An -tu1 -j16 -N8 "$tmp/$run.png" 2>/dev/null | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  if [[ $(head -c 8 "$tmp/$run.png" 2>/dev/null | od -An -c | tr -d ' ') != '211PNG\r\n032\n' ]]; then
    echo "FAIL: tidyhome did not write a PNG of its last frame ($run)"
    failed=1
  elif [[ $size != 640x360 ]]; then
    echo "FAIL: the last frame is $size, not the window's 640x360 ($run)"
    failed=1
  else
    echo "ok: $run run, last frame $size"
  fi
done
exit $failed
