#!/usr/bin/env bash
# Records a scripted session with --record, replays the recording with --play and checks that
# the game logs the very same lines and ends on the very same picture, and that recording the
# replay gives the same script again.
#   record_replay_test.sh TIDYHOME SESSION.play
set -euo pipefail
bin=$1 session=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tidy-record.XXXXXX")
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

fail() { echo "record_replay_test: $*" >&2; exit 1; }

"$bin" --headless --play "$session" --record "$work/first.play" --data-dir "$work/d1" \
  --screenshot "$work/first.png" >"$work/first.log" ||
  fail "the scripted session failed: $(tail -n 3 "$work/first.log")"
"$bin" --headless --play "$work/first.play" --record "$work/second.play" --data-dir "$work/d2" \
  --screenshot "$work/second.png" >"$work/second.log" ||
  fail "the recording did not replay: $(tail -n 3 "$work/second.log")"

# Every kind of line the session gives must be in the recording.
for cmd in "press-at " "move " "release" "key back" "frames " "scene \"bedroom\"" "online off" "online on" \
           "set-pref \"level2_saves\" 1"; do
  grep -q "^$cmd" "$work/first.play" || fail "the recording has no \"$cmd\" line"
done

grep -E '^(log|error): ' "$work/first.log" >"$work/first.lines"
grep -E '^(log|error): ' "$work/second.log" >"$work/second.lines"
[ -s "$work/first.lines" ] || fail "the session logged nothing"
if ! diff -u "$work/first.lines" "$work/second.lines" >"$work/diff"; then
  head -n 40 "$work/diff" >&2
  fail "the replay logged other lines than the session ($(wc -l <"$work/first.lines") lines)"
fi
# The same frames, too: both runs report the frame count.
f1=$(grep -o '[0-9]* frames,' "$work/first.log" | tail -n 1)
f2=$(grep -o '[0-9]* frames,' "$work/second.log" | tail -n 1)
[ "$f1" = "$f2" ] || fail "the session ran $f1 the replay $f2"
cmp -s "$work/first.png" "$work/second.png" || fail "the replay's last frame looks other than the session's"
# Recording the replay gives the recording back (only the first line names another script).
if ! diff -u <(tail -n +2 "$work/first.play") <(tail -n +2 "$work/second.play") >"$work/diff"; then
  head -n 40 "$work/diff" >&2
  fail "recording the replay gave another script"
fi
echo "record_replay_test: $(wc -l <"$work/first.lines") log lines and $f1 the same in the session and its replay, and the same last frame"
