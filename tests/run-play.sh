#!/usr/bin/env bash
# Runs one play script headless in a fresh data directory: run-play.sh TIDYHOME SCRIPT DATA_DIR
set -euo pipefail
bin=$1 script=$2 data=$3
rm -rf "$data"
mkdir -p "$data"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
exec "$bin" --headless --play "$script" --data-dir "$data"
