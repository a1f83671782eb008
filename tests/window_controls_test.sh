#!/usr/bin/env bash
# Keyboard play in a real window, keys sent through XTEST as a keyboard sends them: the focus
# mark shows on the presented frame and moves with the arrows, Enter and Space take the
# player from the title into a level, and an arrow key held down walks the figure several
# tiles and stops it when let go. Usage: window_controls_test.sh GRAVOK [SOURCE_DIR] [SHOTS]
# (SHOTS: a folder to keep the window captures in).
set -euo pipefail

gravok=${1:?usage: window_controls_test.sh GRAVOK [SOURCE_DIR] [SHOTS]}
shots=${3:-}
name="window controls test"
source "$(dirname "${BASH_SOURCE[0]}")/support/window_test.sh"
start_game

until_state "dump _coperta" '"tree"'
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 1.5 # the title's intro: its buttons take taps (and the focus) once its veil has gone

# The window as shown, captured from the X server: what the player sees.
box_reader="$(dirname "${BASH_SOURCE[0]}")/support/xwd_box.py"
command -v xwd >/dev/null || fail "xwd is missing (tools/setup.sh's test packages install it)"
capture() {
  xwd -root -silent >"$work/shot.xwd"
  [[ -z "$shots" ]] || cp "$work/shot.xwd" "$shots/$1.xwd"
}
# Whether the pixel at design point ($1, $2) of the last capture is the mark's gold.
gold() {
  local px py rgb
  px=$((X + $1 * WIDTH / 800))
  py=$((Y + $2 * HEIGHT / 500))
  rgb=$(python3 "$box_reader" "$px" "$py" --rgb <"$work/shot.xwd")
  read -r r g b <<<"$rgb"
  ((r > 200 && g > 140 && b < 130))
}
# The left bracket of a mark around a button whose bounds start at ($1, $2): 4 px outside
# its left edge, 12 px down from its top.
marked() { gold $(($1 - 4)) $(($2 + 12)); }

capture title
marked 40 200 && fail "a mark on Play before any key was pressed"
xdotool key Down # shows the focus where it starts: Play
sleep 0.5
capture play-focused
marked 40 200 || fail "no focus mark on Play after the first arrow"
xdotool key Down
sleep 0.5
capture about-focused
marked 40 270 || fail "the mark did not move to About"
marked 40 200 && fail "the mark stayed on Play too"
xdotool key Up
sleep 0.3
xdotool key Return # Play
until_state "dump _selectLevel" '"tree":{"alpha":1.0,.*"x":0.0,"y":0.0}}$'
sleep 1 # the points take taps 3500 ms after the opening
capture select-focused
marked 148 393 || fail "no focus mark on level 1's point"
xdotool key space
until_state "dump _level1/_medievalBanner" '"tree"'
sleep 3.2
xdotool key space # the banner
until_state "dump _level1/_playerA" '"visible":true,"x":50.0,"y":50.0}}$'
sleep 0.5

# Held for a second: a step at once and one at each re-arm, 400 ms apart.
xdotool keydown Right
sleep 1.0
xdotool keyup Right
sleep 0.5
first=$(ask "dump _level1/_playerA")
x=$(grep -o '"x":[0-9.]*,"y":50.0}}$' <<<"$first" | grep -o '[0-9]\+' | head -n 1)
((x == 200 || x == 250)) || fail "a held arrow key walked the figure to x $x (want 3 or 4 tiles, to 200 or 250)"
sleep 1.2
later=$(ask "dump _level1/_playerA")
grep -q "\"x\":$x.0,\"y\":50.0}}$" <<<"$later" || fail "the figure walked on after the key was let go: ${later: -120}"
capture walked

quit_game
echo "window controls test: ok (held key walked to x $x)"
