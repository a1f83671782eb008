#!/usr/bin/env bash
# The game in a real window, once: a key and a click sent through XTEST (as a player's would
# come, not addressed to the window) reach it, and the automation driver, fed through a FIFO,
# answers and ends the run with status 0. Starts its own virtual X server when there is no
# display. Usage: window_smoke_test.sh GRAVOK [SOURCE_DIR]
set -euo pipefail

gravok=${1:?usage: window_smoke_test.sh GRAVOK [SOURCE_DIR]}
name="window smoke test"
source "$(dirname "${BASH_SOURCE[0]}")/support/window_test.sh"
# With no session bus known, the game starts none (the D-Bus library would fork dbus-launch, at
# its own install path first, then on the PATH: there this one leaves a mark).
mkdir "$work/bin"
printf '#!/bin/sh\ntouch "%s"\nexit 1\n' "$work/bus-started" >"$work/bin/dbus-launch"
chmod +x "$work/bin/dbus-launch"
unset DBUS_SESSION_BUS_ADDRESS
export PATH="$work/bin:$PATH"
start_game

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
game_wait 500        # the points answer 3500 ms after the opening, which was 3 s ago or more
give_until "dump _level1/_medievalBanner" '"tree"' at 180 425 click 1  # point 1
at 360 200 click 1   # the level's banner
until_state "dump _level1/_playerA" '"visible":true,"x":50.0,"y":50.0}}$'
step_to 100.0 50.0 xdotool key Right
game_wait 200        # a second step, were the one key taken twice, would be under way by now

dump=$(ask "dump _level1/_playerA")
grep -q '"tree"' <<<"$dump" || fail "the clicks did not start level 1: $dump"
# The figure starts at (50, 50); the key moved it one cell right.
grep -q '"x":100.0,"y":50.0}}$' <<<"$dump" || fail "the key did not move the figure: ${dump: -200}"

log=$(ask "log")
grep -q '"clickSound"' <<<"$log" || fail "no click was heard: $log"

quit_game
[[ ! -e "$work/bus-started" ]] || fail "the game ran dbus-launch to start a session bus"
echo "window smoke test: ok"
