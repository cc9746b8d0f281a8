#!/usr/bin/env bash
# The web page's figures, side by side in one run (not part of ./test.sh):
# - the download, gzipped (the page as built: SVG sprites), against shipping the sprites as
#   pre-rasterised PNG or WebP instead (bench/web_assets.cpp, at 1280x720 and at 2x for high-DPI
#   screens);
# - navigation to the first presented frame in headless Chromium, against the minimal SDL2 page
#   (median of RUNS, default 5);
# - a room's play-through in the page against the native headless game.
#
#   tools/web/bench.sh [RUNS]      (after ./web.sh; builds build-bench/ natively)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
[ -f build-web/tidyhome.wasm ] || { echo "bench: no page yet; run ./web.sh first" >&2; exit 1; }
cmake --build build-web --target minimal_sdl >/dev/null
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTIDY_TESTS=OFF -DTIDY_BENCH=ON >/dev/null
cmake --build build-bench -j 6 --target web_assets tidyhome >/dev/null

gz() { gzip -9 -c "$1" | wc -c; }
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1e6 }'; }
js=$(gz build-web/tidyhome.js) wasm=$(gz build-web/tidyhome.wasm) data=$(gz build-web/tidyhome.data)
html=$(gz build-web/index.html)
total=$((js + wasm + data + html))
echo "== download, gzipped"
echo "page as built (SVG sprites): $(mb $total) = js $(mb $js) + wasm $(mb $wasm) + data $(mb $data) + html $(mb $html)"
for size in "1280 720" "2560 1440"; do
  out=$(build-bench/bench/web_assets $size 2>/dev/null)
  echo "$out" | grep -v '^sizes-bytes'
  line=$(echo "$out" | grep '^sizes-bytes')
  svg=$(echo "$line" | sed -E 's/.* svg=([0-9]+).*/\1/')
  for kind in png webp_lossless webp_lossy; do
    b=$(echo "$line" | sed -E "s/.* $kind=([0-9]+).*/\1/")
    [ "$b" -gt 0 ] && echo "  page with $kind sprites instead of SVG at ${size/ /x}: $(mb $((total - svg + b)))"
  done
done

port_file=$(mktemp)
python3 tools/web/serve.py build-web --port 0 --port-file "$port_file" --seconds 900 --quiet &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$port_file"' EXIT
for _ in $(seq 200); do [ -s "$port_file" ] && break; sleep 0.05; done
base="http://127.0.0.1:$(cat "$port_file")"

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
first_frame() {
  for _ in $(seq "$runs"); do
    node tools/web/browser.js "$base/$1" --until "window.tidyFirstFrameAt" --value "Math.round(tidyFirstFrameAt)" --timeout 60
  done | median
}
echo "== navigation to the first presented frame, headless Chromium (median of $runs)"
game=$(first_frame "")
minimal=$(first_frame "minimal.html")
echo "game page: $game ms; minimal SDL2 page: $minimal ms; ratio $(awk -v a="$game" -v b="$minimal" 'BEGIN { printf "%.2f", a / b }')"

echo "== play-through: the page (?play=, headless in the page) against the native headless game"
for script in tests/scenarios/bedroom_full.play tests/scenarios/kitchen_full.play; do
  page=$(node tools/web/browser.js "$base/?play=$script" --until "window.tidyPlayDoneAt" \
    --value "Math.round(tidyPlayDoneAt - tidyStartedAt)" --timeout 300)
  data=$(mktemp -d)
  t0=$(date +%s%N)
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build-bench/tidyhome --headless --play "$script" --data-dir "$data" >/dev/null
  native=$((($(date +%s%N) - t0) / 1000000))
  rm -rf "$data"
  echo "$(basename "$script"): page $page ms, native $native ms, the page takes $(awk -v a="$page" -v b="$native" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }') times as long"
done
