#!/usr/bin/env bash
# What the X server shows of the window is the game's own picture after frames drawn in parts:
# on level 1 in an 800 x 500 window, the figure walks, lays a bomb and walks away, the blast
# comes and goes (pictures that come and go between frames), and in the still moment after a
# countdown tick the window's pixels, read from the X server, match the driver's screenshot of
# the same state. Starts its own virtual X server when there is no display.
# Usage: window_presented_test.sh GRAVOK
set -euo pipefail

gravok=${1:?usage: window_presented_test.sh GRAVOK [SOURCE_DIR]}
name="window presented test"
screen=1000x625  # the game opens at 80 % of it: the stage's own 800 x 500
source "$(dirname "${BASH_SOURCE[0]}")/support/window_test.sh"
box_reader="$(dirname "${BASH_SOURCE[0]}")/support/xwd_box.py"
command -v xwd >/dev/null || fail "xwd is missing (tools/setup.sh's test packages install it)"
start_game --seed 1
((WIDTH == 800 && HEIGHT == 500)) || fail "the window is ${WIDTH}x${HEIGHT}, not 800x500"

enter_level1
# Five cells right, a bomb beside the brick there, back and down out of its reach.
for x in 100 150 200 250 300; do step_to "$x.0" 50.0 send "key 39"; done
give_until "dump _level1" '"class":"bomb"' send "key 32"
for x in 250 200 150 100 50; do step_to "$x.0" 50.0 send "key 37"; done
step_to 50.0 100.0 send "key 40"
# The fuse, the blast and its clips: the bomb goes once its blast has come, and the clips after.
until_none "dump _level1" '"class":"bomb"' '"class":"poof"'
dump=$(ask "dump _level1/_playerA")
grep -q '"x":50.0,"y":100.0}}$' <<<"$dump" || fail "the figure is not where it walked to: ${dump: -120}"

# Level 1 has no walkers: between two ticks of the countdown nothing moves.
countdown() { ask "dump _level1/countdownTXT" | grep -o '"text":"[^"]*"' | cut -d'"' -f4; }
number=$(countdown)
xwd -root -silent >"$work/before.xwd"
for ((n = 0; n < 200; n++)); do
  [[ $(countdown) != "$number" ]] && break
  sleep 0.05
done
((n < 200)) || fail "the countdown never ticked from $number"
# The tick's frame reaches the X server at the next display frame, which no state of the game
# tells: read the screen until it changes (for a while; a screen that stays fails below).
for ((n = 0; n < 40; n++)); do
  xwd -root -silent >"$work/shown.xwd"
  cmp -s "$work/before.xwd" "$work/shown.xwd" || break
  sleep 0.05
done
send "screenshot $work/state.png"
await 100 test -s "$work/state.png" || fail "no screenshot"
read -r differing largest <<<"$(python3 "$box_reader" "$X" "$Y" --like "$work/state.png" <"$work/shown.xwd")"
((differing == 0)) || fail "$differing pixels of the window differ from the game's picture (by up to $largest)"

quit_game
echo "window presented test: ok (largest difference $largest)"
