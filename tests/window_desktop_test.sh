#!/usr/bin/env bash
# The desktop window's own behaviour, in a real window: while it is unmapped (hidden, as a
# minimised window is) the game's clock and a level's countdown stand still, and go on from
# there once it is back; F11 and Alt+Enter stay with the window (the game's recorded input
# never shows them) while Escape reaches the game and taps the level's back button.
# Starts its own virtual X server when there is no display. Usage: window_desktop_test.sh GRAVOK
set -euo pipefail

gravok=${1:?usage: window_desktop_test.sh GRAVOK [SOURCE_DIR]}
name="window desktop test"
source "$(dirname "${BASH_SOURCE[0]}")/support/window_test.sh"
start_game --seed 1 --record "$work/record"

# A field of the level from one dump of it (its clock "t": clock_of).
field() { grep -o "\"$2\":[0-9]*" <<<"$1" | head -n 1 | cut -d: -f2; }

focus() { timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true; }

enter_level1

# Hidden: the clock stands still, however long the window stays away. The game takes the unmap
# at a frame of its own: first the clock is seen to stand for half a second.
xdotool windowunmap --sync "$wid"
for ((n = 0; n < 20; n++)); do
  away=$(ask "dump _level1")
  sleep 0.5
  [[ $(game_time) == "$(clock_of "$away")" ]] && break
done
sleep 2 # the span the clock must stand through: the wall clock's own, no state to wait for
still=$(ask "dump _level1")
[[ "$(clock_of "$away")" == "$(clock_of "$still")" ]] ||
  fail "the clock ran while hidden: $(clock_of "$away") then $(clock_of "$still")"
[[ "$(field "$away" countdown_number)" == "$(field "$still" countdown_number)" ]] ||
  fail "the countdown ran while hidden"

# Back: it goes on from where it stood, by no more than the real time since, up to a second and
# a tick of the countdown (however slowly a loaded machine draws the frames).
xdotool windowmap --sync "$wid"
start=$(date +%s%N)
for ((n = 0; n < 200; n++)); do
  back=$(ask "dump _level1")
  real=$((($(date +%s%N) - start) / 1000000))
  ran=$(($(clock_of "$back") - $(clock_of "$still")))
  ((ran <= real + 50)) || fail "after the window came back the clock ran $ran ms in $real ms"
  ((ran >= 1000)) && break
  sleep 0.1
done
((ran >= 1000)) || fail "after the window came back the clock ran only $ran ms in $real ms"
(($(field "$back" countdown_number) < $(field "$still" countdown_number))) ||
  fail "the countdown did not go on"

# The window's keys stay with the window; Escape is the game's and taps the level's Back.
focus
# Each key in turn once the game has run frames past the one before (a window's change that
# shows in no state of the game).
xdotool key F11
game_wait 100
xdotool key alt+Return
game_wait 100
xdotool key Escape
until_state "dump _level1" '"countdown_number":[01],'

quit_game
keys=$(grep -E '^key ' "$work/record" || true)
[[ "$keys" == "key 27" ]] || fail "the game saw other keys than Escape: ${keys:-none}"
echo "window desktop test: ok"
