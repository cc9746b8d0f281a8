#!/usr/bin/env bash
# The game on a machine without libcurl, with a promotion server set. libcurl is opened at the
# first request, so the menu starts all the same; each request fails saying why, no popup comes,
# and Play still leads to the selection.
#   no_libcurl_test.sh TIDYHOME WORK_DIR
set -euo pipefail
bin=$(realpath "$1") work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/lib"
work=$(realpath "$work")
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every name the game opens libcurl by is an empty file, first on the library path.
for name in libcurl.so.4 libcurl-gnutls.so.4 libcurl.so; do : >"$work/lib/$name"; done
cat >"$work/menu.play" <<'PLAY'
# needs: promo-server
expect scene "main menu"
wait 6.5
expect at promopanel -11112.95 0 0.02
tap Play
wait 0.1
expect scene selection
PLAY
status=0
out=$(LD_LIBRARY_PATH="$work/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
  "$here/run-play.sh" "$bin" "$work/menu.play" "$work/data" 2>&1) || status=$?
printf '%s\n' "$out"
[ "$status" = 0 ] || fail "the game did not play on without libcurl (exit $status)"
for line in "promotion picture not stored" "promotion link request failed" "promotion switch request failed"; do
  grep -qF "log: $line: libcurl.so.4 cannot be opened: " <<<"$out" || fail "no line \"$line: libcurl.so.4 cannot be opened: ...\""
done
echo "no_libcurl_test: the menu plays on and says why each promotion request failed"
