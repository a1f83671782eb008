#!/usr/bin/env bash
# The game in a real window, once: a key and a click sent through XTEST (as a player's would
# come, not addressed to the window) reach it, and the automation driver, fed through a FIFO,
# answers and ends the run with status 0. Starts its own virtual X server when there is no
# display. Usage: window_smoke_test.sh GRAVOK [SOURCE_DIR]
set -euo pipefail

gravok=${1:?usage: window_smoke_test.sh GRAVOK [SOURCE_DIR]}
export SDL_AUDIODRIVER=dummy
# X and GL libraries keep allocations to the end of the process; leaks are the unit tests' job.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

work=$(mktemp -d)
xvfb=""
game=""
cleanup() {
  exec 4>&- 2>/dev/null || true
  [[ -n "$game" ]] && kill "$game" 2>/dev/null || true
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window smoke test: $*" >&2
  for f in out err; do
    [[ -s "$work/$f" ]] && { echo "--- game std$f:" >&2; tail -n 40 "$work/$f" >&2; }
  done
  exit 1
}

# Waits up to $1 tenths of a second for the command that follows to succeed.
await() {
  local tries=$1
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

if [[ -z "${DISPLAY:-}" ]]; then
  # -displayfd lets the server take the first free display number itself: no race with
  # another server starting at the same time.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  await 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
fi

mkfifo "$work/commands"
mkdir "$work/documents"
"$gravok" --documents "$work/documents" --script "$work/commands" >"$work/out" 2>"$work/err" &
game=$!
# Read-write: opening never blocks, and the game sees no end of input until we close it.
exec 4<>"$work/commands"
send() { printf '%s\n' "$1" >&4; }
lines() { wc -l <"$work/out"; }
answered() { (($(lines) > $1)); }

send "wait 300"

window_up() {
  kill -0 "$game" 2>/dev/null || fail "the game ended before its window appeared"
  xdotool search --name '^gravok$' >/dev/null 2>&1
}
await 200 window_up || fail "no window named gravok appeared"
wid=$(xdotool search --name '^gravok$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
((WIDTH > 0 && HEIGHT > 0)) || fail "window has no size"

# The answer to one driver command.
ask() {
  local before
  before=$(lines)
  send "$1"
  await 200 answered "$before" || fail "no answer to $1"
  sed -n "$((before + 1))p" "$work/out"
}
# Waits (up to 20 s of real time: the first frames rasterise all the art) until the answer
# to command $1 matches $2.
until_state() {
  for ((n = 0; n < 100; n++)); do
    grep -q -- "$2" <<<"$(ask "$1")" && return 0
    sleep 0.2
  done
  fail "never saw $2 in the answer to $1"
}

# The first frames rasterise all the art (slow under the sanitizers): wait until the game
# answers, so that the clicks below find the title on the screen.
until_state "dump _coperta" '"tree"'

# A point of the 800 x 500 stage in screen pixels (the stage fills the window on both axes).
at() { xdotool mousemove $((X + $1 * WIDTH / 800)) $((Y + $2 * HEIGHT / 500)) "${@:3}"; }
# With no window manager the keyboard goes where the focus is: give it to the game, then
# send plain XTEST events as a keyboard and a mouse would.
at 400 250
timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true

# A player's road: Play, level 1 once its point answers, the banner, one step right.
at 130 228 click 1   # Play
until_state "dump _selectLevel" '"tree":{"alpha":1.0,.*"x":0.0,"y":0.0}}$'
sleep 0.8            # the points answer 3500 ms after the opening
at 180 425 click 1   # point 1
until_state "dump _level1/_medievalBanner" '"tree"'
at 360 200 click 1   # the level's banner
until_state "dump _level1/_playerA" '"visible":true,"x":50.0,"y":50.0}}$'
sleep 0.2
xdotool key Right
sleep 0.6

before=$(lines)
send "dump _level1/_playerA"
await 200 answered "$before" || fail "no answer to dump"
dump=$(sed -n "$((before + 1))p" "$work/out")
grep -q '"tree"' <<<"$dump" || fail "the clicks did not start level 1: $dump"
# The figure starts at (50, 50); the key moved it one cell right.
grep -q '"x":100.0,"y":50.0}}$' <<<"$dump" || fail "the key did not move the figure: ${dump: -200}"

before=$(lines)
send "log"
await 200 answered "$before" || fail "no answer to log"
log=$(sed -n "$((before + 1))p" "$work/out")
grep -q '"clickSound"' <<<"$log" || fail "no click was heard: $log"

send "quit"
exited() { ! kill -0 "$game" 2>/dev/null; }
await 200 exited || fail "the game did not end after quit"
status=0
wait "$game" || status=$?
game=""
((status == 0)) || fail "the game exited with status $status"
echo "window smoke test: ok"
