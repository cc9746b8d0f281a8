#!/usr/bin/env bash
# Runs one play script headless in a fresh data directory:
#   run-play.sh TIDYHOME SCRIPT DATA_DIR [GAME OPTION...]   (e.g. --fps 30)
set -euo pipefail
bin=$(realpath "$1") script=$(realpath "$2") data=$3
here=$(cd "$(dirname "$0")" && pwd)
shift 3
rm -rf "$data"
mkdir -p "$data"
data=$(realpath "$data")
# Screenshots a script takes (docs/screenshots/...) land in the data directory, so a test run
# leaves the source tree as it was; run the game from the root to refresh the committed ones.
mkdir -p "$data/docs/screenshots"
cd "$data"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A script with the line "# needs: promo-server" plays against the demo promotion server of
# tools/promo_server.py, started on a free loopback port for this run only.
if grep -q '^# needs: promo-server' "$script"; then
  python3 "$here/../tools/promo_server.py" --port 0 --port-file "$data/promo-port" 2>"$data/promo-server.log" &
  server=$!
  trap 'kill "$server" 2>/dev/null || true' EXIT
  for _ in $(seq 200); do [ -s "$data/promo-port" ] && break; sleep 0.05; done
  [ -s "$data/promo-port" ] || { echo "run-play.sh: the promotion server did not start" >&2; exit 1; }
  status=0
  "$bin" --headless --play "$script" --data-dir "$data" --promo-url "http://127.0.0.1:$(cat "$data/promo-port")" "$@" || status=$?
  exit "$status"
fi
exec "$bin" --headless --play "$script" --data-dir "$data" "$@"
