#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game: in a window when a display is there,
# otherwise the demo play script headless. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIDY_TESTS=OFF >/dev/null
cmake --build build -j "$jobs"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/tidyhome "$@"
fi
echo "No display found: running the demo play script headless (tests/scenarios/demo.play)."
exec build/tidyhome --headless --play tests/scenarios/demo.play "$@"
