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

# The game's clock ("t") and a field of its level from one dump of the level.
level_t() { grep -o '"t":[0-9]*' <<<"$1" | head -n 1 | cut -d: -f2; }
field() { grep -o "\"$2\":[0-9]*" <<<"$1" | head -n 1 | cut -d: -f2; }

focus() { timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || true; }

enter_level1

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

# Back: it goes on from where it stood, by no more than the real time since (and by at least a
# second in 2.5 s: a loaded machine may drop the time of frames that came late).
xdotool windowmap --sync "$wid"
start=$(date +%s%N)
sleep 2.5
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

quit_game
keys=$(grep -E '^key ' "$work/record" || true)
[[ "$keys" == "key 27" ]] || fail "the game saw other keys than Escape: ${keys:-none}"
echo "window desktop test: ok"
