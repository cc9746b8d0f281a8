#!/usr/bin/env bash
# The web build's tests (run by ./test.sh after the native ones): builds the page with ./web.sh,
# serves it on 127.0.0.1 and drives headless Chromium through tools/web/browser.js:
# - the demo and every room's full play script pass inside the page (?play=);
# - a play script the page does not bundle gets a FAILED verdict that names it;
# - a .data that does not download leaves a plain message, not a blank canvas;
# - the main menu drawn with WebGL matches the desktop's headless frame (tools/web/png_diff.py);
# - the live page draws the main menu (a screenshot is kept in build-web/test-results/);
# - a hidden tab pauses the game and a shown one resumes it;
# - Escape and the browser's back button bring the exit dialog, whose "yes" ends the game;
# - saved progress outlives a reload (IndexedDB), and a broken store of it starts the game from
#   defaults, with one console line;
# - on a high-DPI screen the canvas has the device's pixels, and it follows a resize (a phone
#   turned to portrait).
#
#   tools/web/test.sh NATIVE_TIDYHOME
#
# A cold build of the SDL2 family for WebAssembly takes minutes; without it (no cache from an
# earlier ./web.sh) the tests are skipped with a line saying so, unless TIDY_WEB=1.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
native=$(realpath "${1:?usage: tools/web/test.sh NATIVE_TIDYHOME}")

if [ "${TIDY_WEB:-}" != 1 ] && ! tools/web/deps.sh check 2>/dev/null; then
  echo "web tests: skipped (no SDL2 build for WebAssembly cached in ${TIDY_WEB_CACHE:-$HOME/.cache/tidyhome-web};" \
    "run ./web.sh once, or TIDY_WEB=1 ./test.sh, to include them)"
  exit 0
fi

echo "web tests: building the page"
./web.sh >/dev/null
out=build-web/test-results
rm -rf "$out"
mkdir -p "$out"
failures=0
fail() {
  echo "web tests: FAILED: $*"
  failures=$((failures + 1))
}

python3 tools/web/serve.py build-web --port 0 --port-file "$out/port" --seconds 1800 --quiet &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 200); do [ -s "$out/port" ] && break; sleep 0.05; done
[ -s "$out/port" ] || { echo "web tests: the page's server did not start" >&2; exit 1; }
base="http://127.0.0.1:$(cat "$out/port")"
verdict="document.getElementById('play-result').textContent"

# Every play script a player's path covers, in the page.
for script in tests/scenarios/demo.play tests/scenarios/*_full.play; do
  name=$(basename "$script" .play)
  node tools/web/browser.js "$base/?play=$script" --until "$verdict" --value "$verdict" --timeout 300 \
    >"$out/$name.txt" 2>&1 || true
  if grep -q "^play: $script: passed" "$out/$name.txt"; then
    echo "web tests: $(grep '^play: ' "$out/$name.txt")"
  else
    fail "$script in the page: $(tail -3 "$out/$name.txt" | tr '\n' ' ')"
  fi
done

# A script that is not in the page.
node tools/web/browser.js "$base/?play=tests/scenarios/no_such_script.play" --until "$verdict" --value "$verdict" \
  --timeout 60 >"$out/not_bundled.txt" 2>&1 || true
if grep -q "^play: tests/scenarios/no_such_script.play: FAILED.*no_such_script.play" "$out/not_bundled.txt"; then
  echo "web tests: a script that is not bundled: $(head -1 "$out/not_bundled.txt")"
else
  fail "a script that is not bundled: $(head -3 "$out/not_bundled.txt" | tr '\n' ' ')"
fi

# The game's data that does not download: the same page without its .data.
mkdir -p build-web/test-no-data
cp build-web/index.html build-web/tidyhome.js build-web/tidyhome.wasm build-web/test-no-data/
status="document.getElementById('status').textContent"
node tools/web/browser.js "$base/test-no-data/" --until "/could not be loaded/.test($status)" --value "$status" \
  --timeout 60 >"$out/no_data.txt" 2>&1 || true
rm -rf build-web/test-no-data
if grep -q "could not be loaded" "$out/no_data.txt"; then
  echo "web tests: without its data the page says: $(head -1 "$out/no_data.txt")"
else
  fail "a page without its data: $(head -3 "$out/no_data.txt" | tr '\n' ' ')"
fi

# The main menu's still frame, drawn with WebGL in the page and with the software renderer headless.
mkdir -p "$out/native"
(cd "$out/native" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$native" --headless \
  --play "$root/tests/scenarios/main_menu_still.play" >/dev/null) || fail "the still frame headless"
node tools/web/browser.js "$base/?play=tests/scenarios/main_menu_still.play&draw=1" --until "$verdict" \
  --value "$verdict" --save-file /share/tidyhome/main_menu_still.png "$out/main_menu_web.png" --timeout 120 \
  >"$out/still.txt" 2>&1 || fail "the still frame in the page: $(tail -2 "$out/still.txt" | tr '\n' ' ')"
if [ -f "$out/main_menu_web.png" ] && [ -f "$out/native/main_menu_still.png" ]; then
  # The two renderers filter and blend edges a little differently; a missing sprite or a blank
  # canvas is far beyond these limits.
  if diff_line=$(python3 tools/web/png_diff.py "$out/native/main_menu_still.png" "$out/main_menu_web.png" \
    --max-mean 4 --max-share 0.05); then
    echo "web tests: the main menu in the page against headless: $diff_line"
  else
    fail "the main menu in the page differs from headless: $diff_line"
  fi
fi

# The live page (real time, the browser's frames): it draws the illustrated menu.
node tools/web/browser.js "$base/" --until "window.tidyFirstFrameAt && performance.now() - tidyFirstFrameAt > 4000" \
  --screenshot "$out/main_menu_live.png" --timeout 120 >"$out/live.txt" 2>&1 ||
  fail "the live page drew no frame: $(tail -2 "$out/live.txt" | tr '\n' ' ')"
if [ -f "$out/main_menu_live.png" ]; then
  if diff_line=$(python3 tools/web/png_diff.py "$out/native/main_menu_still.png" "$out/main_menu_live.png" \
    --max-mean 12 --max-share 0.2); then
    echo "web tests: the live page's main menu against headless (animations at their own time): $diff_line"
  else
    fail "the live page's main menu: $diff_line"
  fi
fi

# The page's tab hidden and shown again.
drawn="window.tidyFirstFrameAt && performance.now() - tidyFirstFrameAt > 500"
hide="Object.defineProperty(document, 'hidden', {configurable: true, get: () => HIDDEN});
  Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => HIDDEN ? 'hidden' : 'visible'});
  document.dispatchEvent(new Event('visibilitychange'))"
node tools/web/browser.js "$base/" --console --until "$drawn" --do "${hide//HIDDEN/true}" --sleep 500 \
  --do "${hide//HIDDEN/false}" --sleep 500 --timeout 60 >"$out/hidden.txt" 2>&1 || true
if grep -q '^console: log: game paused' "$out/hidden.txt" && grep -q '^console: log: game resumed' "$out/hidden.txt"; then
  echo "web tests: a hidden tab pauses the game and a shown one resumes it"
else
  fail "hiding the tab: $(grep -c . "$out/hidden.txt") lines, no \"game paused\" then \"game resumed\""
fi

# The back key, from the keyboard and from the browser's back button: the exit dialog comes in
# (0.3 s) and its "yes" (at world -1.6, -0.4: 112.5 pixels a unit at 1280x720) ends the game.
ended="/Thank you for playing/.test(document.getElementById('status').textContent)"
for back in "--key Escape" "--do history.back()"; do
  # shellcheck disable=SC2086
  node tools/web/browser.js "$base/" --until "window.tidyFirstFrameAt && performance.now() - tidyFirstFrameAt > 3000" \
    ${back%% *} "${back#* }" --sleep 800 --click 460 405 --until "$ended" --timeout 60 >"$out/back.txt" 2>&1 &&
    echo "web tests: ${back#* } brings the exit dialog, and its \"yes\" ends the game" ||
    fail "the back key by ${back#* }: $(tail -2 "$out/back.txt" | tr '\n' ' ')"
done

# A store of saved progress that cannot be opened (a newer version of it than the game's).
node tools/web/browser.js "$base/" --console --before "indexedDB.open('/data', 999)" --until "$drawn" --timeout 60 \
  >"$out/broken_store.txt" 2>&1 || fail "the page with a broken store drew no frame"
lines=$(grep -c 'saved progress in this browser could not be read' "$out/broken_store.txt" || true)
if [ "$lines" = 1 ]; then
  echo "web tests: a broken store of saved progress: $(grep -o 'prefs: saved progress.*' "$out/broken_store.txt")"
else
  fail "a broken store of saved progress gave $lines console lines about it"
fi

# Saved progress across a reload: the bedroom played to its end in the browser's own storage
# unlocks the kitchen; the reloaded page reads it back before its first scene.
saved="(function(){ try { return new TextDecoder().decode(Module.FS.readFile('/data/prefs.json')); } catch (e) { return ''; } })()"
node tools/web/browser.js "$base/?play=tests/scenarios/bedroom_full.play&data=browser" --until "$verdict" \
  --until "window.tidySynced > 0" --do "location.replace('$base/')" --sleep 300 \
  --until "window.tidyFirstFrameAt" --value "$saved" --timeout 120 >"$out/saved.txt" 2>&1 || true
if grep -q '"level2_saves": *1' "$out/saved.txt"; then
  echo "web tests: saved progress outlives a reload: $(tr -d '\n ' <"$out/saved.txt" | head -c 120)"
else
  fail "saved progress after a reload: $(tr '\n' ' ' <"$out/saved.txt" | head -c 300)"
fi

# A high-DPI screen (devicePixelRatio 2): the game draws at the device's pixels.
node tools/web/browser.js "$base/" --console --scale 2 --until "window.tidyFirstFrameAt" --timeout 60 \
  --screenshot "$out/main_menu_dpr2.png" >"$out/dpr2.txt" 2>&1 || true
if grep -q '^console: log: video: .* 2560x1440 pixels' "$out/dpr2.txt"; then
  echo "web tests: at devicePixelRatio 2 the game draws $(grep -o '[0-9]*x[0-9]* pixels' "$out/dpr2.txt")"
else
  fail "at devicePixelRatio 2: $(grep 'video:' "$out/dpr2.txt" || echo 'no video line')"
fi

# Turned to portrait: the canvas follows, and the game goes on drawing.
size="Module.canvas.width + 'x' + Module.canvas.height"
node tools/web/browser.js "$base/" --until "window.tidyFirstFrameAt" --resize 400x700 --sleep 500 \
  --until "$size === '400x700'" --value "$size" --screenshot "$out/main_menu_portrait.png" --timeout 60 \
  >"$out/portrait.txt" 2>&1 && echo "web tests: turned to portrait, the canvas is $(head -1 "$out/portrait.txt")" ||
  fail "turned to portrait: the canvas is $(head -1 "$out/portrait.txt")"

if [ "$failures" -gt 0 ]; then
  echo "web tests: $failures failed (outputs in $out/)"
  exit 1
fi
echo "web tests: all passed"
