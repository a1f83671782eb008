#!/usr/bin/env bash
# The desktop window's own behaviour, in a real window: while it is unmapped (hidden, as a
# minimised window is) the game's clock and a level's countdown stand still, and go on from
# there once it is back; F11 and Alt+Enter stay with the window (the game's recorded input
# never shows them) while Escape reaches the game and taps the level's back button.
# Starts its own virtual X server when there is no display. Usage: window_desktop_test.sh GRAVOK
set -euo pipefail

gravok=${1:?usage: window_desktop_test.sh GRAVOK [SOURCE_DIR]}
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
  echo "window desktop test: $*" >&2
  [[ -s "$work/err" ]] && { echo "--- game stderr:" >&2; tail -n 40 "$work/err" >&2; }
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
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  await 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
fi

mkfifo "$work/commands"
"$gravok" --documents "$work/documents" --seed 1 --record "$work/record" --script "$work/commands" \
  >"$work/out" 2>"$work/err" &
game=$!
exec 4<>"$work/commands"
send() { printf '%s\n' "$1" >&4; }
lines() { wc -l <"$work/out"; }
answered() { (($(lines) > $1)); }
send "wait 100"  # the game reads a first line before its window opens
# The answer to one driver command.
ask() {
  local before
  before=$(lines)
  send "$1"
  await 300 answered "$before" || fail "no answer to $1"
  sed -n "$((before + 1))p" "$work/out"
}
# The game's clock ("t") and a field of its level from one dump of the level.
level_t() { grep -o '"t":[0-9]*' <<<"$1" | head -n 1 | cut -d: -f2; }
field() { grep -o "\"$2\":[0-9]*" <<<"$1" | head -n 1 | cut -d: -f2; }

window_up() {
  kill -0 "$game" 2>/dev/null || fail "the game ended before its window appeared"
  xdotool search --name '^gravok$' >/dev/null 2>&1
}
await 200 window_up || fail "no window named gravok appeared"
wid=$(xdotool search --name '^gravok$' | head -n 1)
focus() { timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true; }

# To a running level 1 through the driver's taps; the first frames are slow under the
# sanitizers, so each screen is awaited.
until_state() {
  for ((n = 0; n < 100; n++)); do
    grep -q -- "$2" <<<"$(ask "$1")" && return 0
    sleep 0.2
  done
  fail "never saw $2 in the answer to $1"
}
until_state "dump _coperta" '"tree"'
send "tap _coperta/playbtn"
until_state "dump _selectLevel/point1" '"visible":true'
sleep 3.6  # the points answer 3500 ms after the opening
send "tap _selectLevel/point1"
until_state "dump _level1/_medievalBanner" '"tree"'
sleep 3.1
send "tap _level1/_medievalBanner"
until_state "dump _level1" '"countdown_timer":true'

# Hidden: the clock stands still, however long the window stays away.
xdotool windowunmap --sync "$wid"
sleep 0.5
away=$(ask "dump _level1")
sleep 2
still=$(ask "dump _level1")
[[ "$(level_t "$away")" == "$(level_t "$still")" ]] ||
  fail "the clock ran while hidden: $(level_t "$away") then $(level_t "$still")"
[[ "$(field "$away" countdown_number)" == "$(field "$still" countdown_number)" ]] ||
  fail "the countdown ran while hidden"

# Back: it goes on from where it stood, by no more than the real time since.
xdotool windowmap --sync "$wid"
start=$(date +%s%N)
sleep 1.5
back=$(ask "dump _level1")
real=$((($(date +%s%N) - start) / 1000000))
ran=$(($(level_t "$back") - $(level_t "$still")))
((ran >= 1000 && ran <= real + 50)) || fail "after the window came back the clock ran $ran ms in $real ms"
(($(field "$back" countdown_number) < $(field "$still" countdown_number))) ||
  fail "the countdown did not go on"

# The window's keys stay with the window; Escape is the game's and taps the level's Back.
focus
xdotool key F11
sleep 0.3
xdotool key alt+Return
sleep 0.3
xdotool key Escape
until_state "dump _level1" '"countdown_number":[01],'

send "quit"
exited() { ! kill -0 "$game" 2>/dev/null; }
await 200 exited || fail "the game did not end after quit"
status=0
wait "$game" || status=$?
game=""
((status == 0)) || fail "the game exited with status $status"
keys=$(grep -E '^key ' "$work/record" || true)
[[ "$keys" == "key 27" ]] || fail "the game saw other keys than Escape: ${keys:-none}"
echo "window desktop test: ok"
