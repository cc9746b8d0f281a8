#!/usr/bin/env bash
# --autoplay plays one room as a child and must finish it:
#   autoplay_room.sh TIDYHOME SETUP.play DATA_DIR
# SETUP.play brings the game to where the child starts (saved progress, the selection screen)
# and names the room's scene in a line "# finishes: SCENE"; the autoplay goes on from there.
# Offline, so that no advert or prompt stands between the child and the room.
set -euo pipefail
bin=$(realpath "$1") setup=$(realpath "$2") data=$3
room=$(sed -n 's/^# finishes: *//p' "$setup")
if [ -z "$room" ] || [ "$(printf '%s\n' "$room" | wc -l)" -ne 1 ]; then
  echo "$2: needs one line \"# finishes: SCENE\" naming the room's scene" >&2
  exit 1
fi
rm -rf "$data"
mkdir -p "$data"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
out="$data/autoplay.log"
status=0
"$bin" --headless --offline --data-dir "$data" --play "$setup" --autoplay >"$out" 2>&1 || status=$?
if [ "$status" -eq 0 ] && grep -q "^autoplay: finished the room \"$room\"" "$out"; then
  grep '^autoplay: \(finished\|noticed\)' "$out"
  exit 0
fi
echo "autoplay did not finish the room \"$room\" (exit $status); its steps:" >&2
grep -v '^log: ' "$out" | tail -n 60 >&2
exit 1
