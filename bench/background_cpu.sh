#!/usr/bin/env bash
# CPU of the game in a window under a virtual X display: on the main menu, then with the window
# unmapped (what a minimise does where no window manager runs; SDL reports it hidden and
# minimised), then mapped again. The game pauses in the background and should use next to no
# CPU there (the goal is under 5 % of a core).
# Usage: background_cpu.sh TIDYHOME [SECONDS]   (needs Xvfb, xwininfo and python3)
set -uo pipefail
app=$(realpath "$1")
secs=${2:-10}
tmp=$(mktemp -d)
app_pid=""
Xvfb -displayfd 3 -nolisten tcp -ac -screen 0 1280x1024x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
trap 'kill $app_pid $xvfb_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
[[ -s $tmp/display ]] || { echo "background_cpu: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$tmp/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
"$app" --window 1280x720 --data-dir "$tmp/data" >"$tmp/log" 2>&1 &
app_pid=$!
sleep 4

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
cpu() {
  local a b
  a=$(ticks)
  sleep "$secs"
  b=$(ticks)
  awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$secs" 'BEGIN { printf "%.1f", (b - a) / hz / s * 100 }'
}
# Unmaps or maps the game's window (libX11 through ctypes: no extra tool needed).
window() {
  python3 - "$1" "$win" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
d = ctypes.c_void_p(x.XOpenDisplay(None))
w = ctypes.c_ulong(int(sys.argv[2], 16))
(x.XUnmapWindow if sys.argv[1] == "unmap" else x.XMapWindow)(d, w)
x.XFlush(d)
x.XCloseDisplay(d)
PY
}

echo "visible:   $(cpu) % of a core"
win=$(xwininfo -root -tree | awk '/"Tidy Home"/ { print $1; exit }')
[[ -n $win ]] || { echo "background_cpu: no window called Tidy Home" >&2; exit 1; }
window unmap
sleep 1
echo "minimised: $(cpu) % of a core"
window map
sleep 1
echo "the game said: $(grep -E 'game (paused|resumed)' "$tmp/log" | sed 's/^log: //' | paste -sd, -)"
