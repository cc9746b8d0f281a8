#!/usr/bin/env bash
# The game in a real window under a virtual X display:
#   1. the window back end (unit_tests' WindowSmoke tests): synthetic SDL mouse, touch, key and
#      quit events reach the game, a tap on a button sends its message, the frame reads back;
#   2. tidyhome itself: opens its window on the main menu, stops after N frames and writes its
#      last frame as a PNG; then runs a short play script there in the window (the back key opens
#      the exit dialog, "no" closes it);
#   3. the sound of the whole bedroom, written by SDL's disk audio driver, never reaches full
#      scale (overlapping effects are limited, not clipped);
#   4. the sound switch: through SDL's disk audio driver, the main menu's music is heard with the
#      preference "sound" at 1 and nothing but silence with it at 0.
# Usage: window_smoke_test.sh UNIT_TESTS TIDYHOME. Exit 77 (skipped) without Xvfb.
set -uo pipefail
tests=$1 app=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (Debian package xvfb); the window smoke test needs a virtual display"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# One virtual display for the whole test. Xvfb picks a free display number itself and tells it
# (-displayfd), which cannot race with other displays starting at the same moment the way
# xvfb-run -a can; only local clients reach it.
Xvfb -displayfd 3 -nolisten tcp -ac -screen 0 1280x1024x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
if [[ ! -s $tmp/display ]]; then
  echo "FAIL: the virtual display did not start:"; cat "$tmp/xvfb.log"; exit 1
fi
export DISPLAY=":$(head -n 1 "$tmp/display")"
xvfb() { "$@"; }
failed=0

echo "== window back end"
# One process per test, as the game has one window per run: SDL's X11 driver, shut down and
# opened again in one process, now and then fails to find the display.
for t in $(TIDY_WINDOW_SMOKE=1 "$tests" --gtest_list_tests --gtest_filter='WindowSmoke.*' | sed -n 's/^  //p'); do
  if ! TIDY_WINDOW_SMOKE=1 xvfb "$tests" --gtest_filter="WindowSmoke.$t" --gtest_brief=1; then
    echo "FAIL: the window back end's smoke test $t"
    failed=1
  fi
done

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
# The sound of the whole bedroom, played in the window and written by SDL's disk audio driver
# (32-bit float, as the mixer mixes): the chair's parts and the hammer over the praise used to
# add up past full scale and clip. With the limiter no sample reaches it.
if [[ $scene == "main menu" ]]; then
  mkdir -p "$tmp/mix/docs/screenshots"
  out=$(cd "$tmp/mix" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/mix/sound.raw" \
    xvfb "$app" --window 640x360 --play "$here/scenarios/bedroom_full.play" --data-dir "$tmp/mix/data" 2>&1)
  rc=$?
  verdict=$(python3 - "$tmp/mix/sound.raw" <<'PY'
import array, sys
data = open(sys.argv[1], 'rb').read() if __import__('os').path.exists(sys.argv[1]) else b''
a = array.array('f'); a.frombytes(data[:len(data) // 4 * 4])
clipped = sum(1 for x in a if abs(x) >= 1.0)
peak = max((abs(x) for x in a), default=0.0)
print(f"{len(a)} {clipped} {peak:.4f}")
PY
)
  read -r samples clipped peak <<<"$verdict"
  if [[ $rc -ne 0 ]]; then
    echo "FAIL: the bedroom in a window with disk audio exited with $rc:"; echo "$out" | tail -20; failed=1
  elif [[ ${samples:-0} -lt 44100 ]]; then
    echo "FAIL: the disk audio driver wrote no sound (${samples:-0} samples)"; failed=1
  elif [[ $clipped -ne 0 ]]; then
    echo "FAIL: $clipped of $samples samples of the bedroom's sound reach full scale (peak $peak)"; failed=1
  else
    echo "ok: the bedroom's sound, $samples samples, peak $peak, none at full scale"
  fi
fi
# Without --data-dir: the saves go to XDG_DATA_HOME (empty here, so ~/.local/share), the picture
# cache to XDG_CACHE_HOME, and a cache left beside the saves by an earlier version is removed.
if [[ $scene == "main menu" ]]; then
  data=$tmp/home/.local/share/TidyHome/tidyhome
  mkdir -p "$data/raster-cache" && touch "$data/raster-cache/old.raster"
  out=$(HOME=$tmp/home XDG_DATA_HOME= XDG_CACHE_HOME=$tmp/cache xvfb "$app" --window 640x360 --frames 30 2>&1)
  rc=$?
  cached=$(find "$tmp/cache/TidyHome/tidyhome/raster-cache" -name '*.raster' 2>/dev/null | wc -l)
  if [[ $rc -ne 0 ]]; then
    echo "FAIL: tidyhome without --data-dir exited with $rc:"; echo "$out" | tail -20; failed=1
  elif [[ ! -d $data || -e $data/raster-cache ]]; then
    echo "FAIL: the save folder is not $data, or the old picture cache is still in it"; failed=1
  elif [[ $cached -eq 0 ]]; then
    echo "FAIL: no picture cache in \$XDG_CACHE_HOME/TidyHome/tidyhome/raster-cache"; failed=1
  else
    echo "ok: saves in the XDG data folder, $cached pictures in the XDG cache folder"
  fi
fi
echo "== the sound switch, heard through SDL's disk audio driver"
# The main menu's music plays from the start; with the preference "sound" at 0 the sound device
# opens all the same but hears nothing but silence (16-bit samples: zero bytes).
for sound in 1 0; do
  mkdir -p "$tmp/data-sound$sound"
  echo "{\"sound\": $sound}" >"$tmp/data-sound$sound/prefs.json"
  out=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/sound$sound.raw" SDL_DISKAUDIODELAY=1 \
        xvfb "$app" --window 320x180 --scene "main menu" --frames 120 --data-dir "$tmp/data-sound$sound" 2>&1)
  rc=$?
  bytes=$(stat -c %s "$tmp/sound$sound.raw" 2>/dev/null || echo 0)
  loud=$(tr -d '\000' <"$tmp/sound$sound.raw" 2>/dev/null | head -c 1 | wc -c)
  if [[ $rc -ne 0 ]]; then
    echo "FAIL: tidyhome with sound $sound exited with $rc:"; echo "$out" | tail -5; failed=1
  elif [[ $bytes -eq 0 ]]; then
    echo "FAIL: with sound $sound the disk audio driver wrote nothing (no sound device opened?)"; failed=1
  elif [[ $sound -eq 1 && $loud -eq 0 ]]; then
    echo "FAIL: with sound on, the $bytes bytes of sound are all silence (the music should play)"; failed=1
  elif [[ $sound -eq 0 && $loud -ne 0 ]]; then
    echo "FAIL: with sound off, something was heard in $bytes bytes of sound"; failed=1
  else
    echo "ok: sound $sound, $bytes bytes of $([[ $sound -eq 1 ]] && echo music || echo silence)"
  fi
done
exit $failed
