#!/usr/bin/env bash
# The log of one play script pinned to a recorded hash: the same script, seed and frame step give
# the same log in every build and on every machine, not only twice in one build.
#   log_hash_test.sh TIDYHOME SCRIPT DATA_DIR RECORDED
# What is hashed: every line the game logs ("log: ", "error: "), every "print" line and the
# verdict with its frame count, the script named by its file name only.
set -euo pipefail
bin=$1 script=$2 data=$3 recorded=$4
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$script")
status=0
out=$("$here/run-play.sh" "$bin" "$script" "$data") || status=$?
if [ "$status" != 0 ]; then
  printf '%s\n' "$out"
  echo "log_hash_test: $name failed (exit $status): make it pass first" >&2
  exit 1
fi
printf '%s\n' "$out" | grep -E '^(log: |error: |print |play: )' | sed "s|$(realpath "$script")|$name|g" >"$data/log.txt"
hash=$(sha256sum "$data/log.txt" | cut -c1-16)
if [ "$hash" != "$recorded" ]; then
  cat "$data/log.txt"
  cat >&2 <<MSG
log_hash_test: the log of $name hashes to $hash; the recorded value is $recorded.
The game now logs other lines, or in another order, or the script runs another number of frames,
than when the value was recorded (the log is above and in $data/log.txt). Nothing may change that
by accident: find what did. If the change is meant, re-record on purpose: check that the log above
is what the game should log now, put $hash in place of $recorded in tests/CMakeLists.txt (the
test play.pinned_log_hash), and say why in the commit.
MSG
  exit 1
fi
echo "log_hash_test: $name logs as recorded ($hash, $(wc -l <"$data/log.txt") lines)"
