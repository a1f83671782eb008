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
# The title's intro: its buttons take taps (and the focus) once it has played to its end.
until_state "dump _coperta" '"frame":60,"name":"_coperta"'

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
# Captures the window as NAME ($3) until it shows the mark at the button at ($1, $2): it shows
# on the first display frame after the key, which no state of the game tells (a while; the
# caller fails if it never shows).
shows_mark() {
  for ((n = 0; n < 50; n++)); do
    capture "$3"
    marked "$1" "$2" && return 0
    sleep 0.1
  done
  return 1
}

capture title
marked 40 200 && fail "a mark on Play before any key was pressed"
xdotool key Down # shows the focus where it starts: Play
shows_mark 40 200 play-focused || fail "no focus mark on Play after the first arrow"
xdotool key Down
shows_mark 40 270 about-focused || fail "the mark did not move to About"
marked 40 200 && fail "the mark stayed on Play too"
xdotool key Up
shows_mark 40 200 play-again || fail "the mark did not move back to Play"
xdotool key Return # Play
until_state "dump _selectLevel" '"tree":{"alpha":1.0,.*"x":0.0,"y":0.0}}$'
# The points take taps (and the focus) 3500 ms after the opening.
shows_mark 148 393 select-focused || fail "no focus mark on level 1's point"
xdotool key space
until_state "dump _level1/_medievalBanner" '"tree"'
until_state "dump _level1" '"tree":{"alpha":1.0,'  # the level's 3 s fade-in
# The banner: taken, it slides up from y 100 (a space given once play has started lays a bomb,
# so it is given again only while the banner visibly stays).
give_until "dump _level1/_medievalBanner" '"y":\(-\|[0-9]\{1,2\}\.\)[0-9.]*}}$' xdotool key space
until_state "dump _level1/_playerA" '"visible":true,"x":50.0,"y":50.0}}$'
until_state "dump _level1" '"countdown_timer":true'

# Held: a step at once and one at each re-arm, 400 ms of the game's clock apart. Let go once
# the third step is under way (the key held through two re-arms), before a fifth can start.
column() { figure | grep -o '"x":[0-9]*' | cut -d: -f2; }
xdotool keydown Right
for ((n = 0; n < 200; n++)); do
  (($(column) > 150)) && break
  sleep 0.02
done
xdotool keyup Right
game_wait 500 # the step under way ends
first=$(ask "dump _level1/_playerA")
x=$(grep -o '"x":[0-9.]*,"y":50.0}}$' <<<"$first" | grep -o '[0-9]\+' | head -n 1)
((x == 200 || x == 250)) || fail "a held arrow key walked the figure to x $x (want 3 or 4 tiles, to 200 or 250)"
game_wait 1200
later=$(ask "dump _level1/_playerA")
grep -q "\"x\":$x.0,\"y\":50.0}}$" <<<"$later" || fail "the figure walked on after the key was let go: ${later: -120}"
capture walked

quit_game
echo "window controls test: ok (held key walked to x $x)"
