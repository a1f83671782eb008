#!/usr/bin/env bash
# --record: a run written input by input plays back with --headless --script to the very same
# state, headless or in a window (the wall clock's steps are recorded as they came), the
# recorded options coming with the file. Usage: record_test.sh GRAVOK SOURCE_DIR
set -uo pipefail

gravok=${1:?usage: record_test.sh GRAVOK SOURCE_DIR}
# Leaks are looked for in the game's own code; system libraries' known ones are suppressed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/lsan.supp:print_suppressions=0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Into level 1, a few steps and a bomb: the seed decides where the key lies. A window runs on
# after its script unless told to quit; its waits are real time, and the points answer 3500 ms
# of the game's clock after the opening, which a slow first frame of the fade holds back.
cat >"$work/play.txt" <<'SCRIPT'
tap _coperta/playbtn
wait 4500
tap _selectLevel/point1
wait 3000
tap _level1/_medievalBanner
wait 1100
key 39
wait 450
key 40
wait 450
key 32
wait 3700
screenshot SHOT
pointer 333.3 211.7
wait 250
quit
SCRIPT

# A screenshot is output, not input: the recording leaves it out, so a replay writes no file.
sed -i "s|SHOT|$work/shot.png|" "$work/play.txt"

end_hash() { sed -n 's/^# end: t [0-9]*, hash \([0-9a-f]*\)$/\1/p' "$1"; }
# The hash of the final dump of a playback of $1 (further options follow).
replay_hash() {
  local rec=$1
  shift
  rm -rf "$work/replay-docs"
  { cat "$rec"; echo dump; } >"$work/replay.txt"
  timeout 60 "$gravok" --headless --documents "$work/replay-docs" "$@" --script "$work/replay.txt" 2>"$work/err" |
    tail -n 1 | sed -n 's/.*"hash":"\([0-9a-f]*\)".*/\1/p'
}

# --- Headless.
timeout 60 "$gravok" --headless --seed 4242 --documents "$work/docs1" --record "$work/rec1.txt" \
  --script "$work/play.txt" >/dev/null || fail "headless recording: status $?"
head -n 1 "$work/rec1.txt" | grep -q '^#!gravok --seed 4242 ' || fail "the header does not carry the seed"
grep -q '^press ' "$work/rec1.txt" && grep -q '^release ' "$work/rec1.txt" || fail "no press/release lines"
[[ -f "$work/shot.png" ]] || fail "the script's screenshot was not written"
grep -q 'screenshot' "$work/rec1.txt" && fail "the recording holds a screenshot"
want=$(end_hash "$work/rec1.txt")
[[ -n $want ]] || fail "no closing hash in the recording"
got=$(replay_hash "$work/rec1.txt")
[[ $got == "$want" ]] || fail "headless replay: hash $got, recorded $want"
# The command line has the last word: another seed hides the key elsewhere.
other=$(replay_hash "$work/rec1.txt" --seed 4243)
[[ -n $other && $other != "$want" ]] || fail "--seed on the command line did not override the recorded one"

# --- In a window (the dummy video driver): the real clock's steps, recorded as they came.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$gravok" --documents "$work/docs2" \
  --record "$work/rec2.txt" --script "$work/play.txt" >/dev/null 2>"$work/err" ||
  fail "window recording: status $? $(cat "$work/err")"
grep -q 'screenshot' "$work/rec2.txt" && fail "the window's recording holds a screenshot"
want=$(end_hash "$work/rec2.txt")
[[ -n $want ]] || fail "no closing hash in the window's recording"
got=$(replay_hash "$work/rec2.txt")
[[ $got == "$want" ]] || fail "window replay: hash $got, recorded $want"

# --- A recording that cannot be written stops the game before it starts.
timeout 60 "$gravok" --headless --record /proc/forbidden/rec.txt --script "$work/play.txt" >/dev/null 2>"$work/err"
status=$?
[[ $status -ne 0 ]] || fail "an unwritable recording did not fail"
grep -q "cannot write /proc/forbidden/rec.txt" "$work/err" || fail "no clear line for an unwritable recording"

[[ $failures -eq 0 ]] && echo "record and replay: all as expected"
exit $((failures > 0))
