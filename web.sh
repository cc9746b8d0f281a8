#!/usr/bin/env bash
# The game as a web page, in build-web/ (index.html, tidyhome.js, .wasm, .data).
#   ./web.sh           installs what is missing, builds the SDL2 family for WebAssembly once
#                      (cached outside the clone, see tools/web/deps.sh), then builds the page
#   ./web.sh serve [PORT]   serves build-web/ on http://127.0.0.1:PORT/ (default 8080)
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "serve" ]; then
  port=${2:-8080}
  [ -f build-web/index.html ] || { echo "web.sh: no page yet; run ./web.sh first" >&2; exit 1; }
  exec python3 tools/web/serve.py build-web --port "$port"
fi
[ $# -eq 0 ] || { echo "usage: ./web.sh [serve [PORT]]" >&2; exit 2; }
tools/install-deps.sh --with web
# Debian's emscripten finds its JavaScript modules (acorn) through Debian's node folder.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
deps=$(tools/web/deps.sh build)
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 6 ] && jobs=6
mkdir -p build-web
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DTIDY_TESTS=OFF -DTIDY_WEB_DEPS="$deps" \
  >build-web/configure.log 2>&1 || { cat build-web/configure.log >&2; exit 1; }
cmake --build build-web -j "${TIDY_JOBS:-$jobs}"
echo "The page is in build-web/ (open it with ./web.sh serve)."
