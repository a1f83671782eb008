#!/usr/bin/env bash
# The level's countdown ticks on the screen itself: with the figure standing still on level 1
# in a real window on the wall clock, the countdown box's pixels, read from the X server (not
# from the game's own picture of its state), change with every second of the countdown.
# Starts its own virtual X server when there is no display. Usage: window_countdown_test.sh GRAVOK
set -euo pipefail

gravok=${1:?usage: window_countdown_test.sh GRAVOK [SOURCE_DIR]}
name="window countdown test"
source "$(dirname "${BASH_SOURCE[0]}")/support/window_test.sh"
box_reader="$(dirname "${BASH_SOURCE[0]}")/support/xwd_box.py"
command -v xwd >/dev/null || fail "xwd is missing (tools/setup.sh's test packages install it)"
start_game --seed 1

# The countdown's text ("01:59"): the level's state, to know when it ticked.
countdown() { ask "dump _level1/countdownTXT" | grep -o '"text":"[^"]*"' | cut -d'"' -f4; }

enter_level1

# The box in the window's pixels: its design bounds scaled as the stage fills the window, a
# pixel in from each edge so that what lies beside it never counts.
bounds=$(ask "dump _level1/countdownTXT" | grep -o '"bounds":\[[^]]*\]' | head -n 1 | tr -d '"bounds:[]')
IFS=, read -r bx by bw bh <<<"$bounds"
[[ -n ${bh:-} ]] || fail "no bounds for the countdown box"
box=$(awk -v x="$bx" -v y="$by" -v w="$bw" -v h="$bh" -v X="$X" -v Y="$Y" -v W="$WIDTH" -v H="$HEIGHT" \
  'BEGIN { sx = W / 800; sy = H / 500
           x0 = int(X + x * sx) + 1; y0 = int(Y + y * sy) + 1
           x1 = int(X + (x + w) * sx) - 1; y1 = int(Y + (y + h) * sy) - 1
           print x0, y0, x1 - x0, y1 - y0 }')
read -r px py pw ph <<<"$box"
((pw > 10 && ph > 10)) || fail "the countdown box is too small on the screen: $box"

# What the X server shows in the box now: "DIGEST COLOURS".
shown() { xwd -root -silent | python3 "$box_reader" "$px" "$py" "$pw" "$ph"; }

# Each second the countdown goes down one; once a tick's frame has been presented the box must
# show a picture it has not shown before (every number of the countdown looks different).
number=$(countdown)
declare -A seen=()
read -r digest colours <<<"$(shown)"
seen[$digest]=$number
ticks=0
until_seconds=$(($(game_time) + 8000))
while ((ticks < 5 && $(game_time) < until_seconds)); do
  sleep 0.1
  now=$(countdown)
  [[ $now != "$number" ]] || continue
  number=$now
  # The tick's frame reaches the X server at the next display frame, which no state of the game
  # tells: read the box until it changes (for a while; a box that stays the same fails below).
  last=$digest
  for ((n = 0; n < 20; n++)); do
    read -r digest colours <<<"$(shown)"
    [[ $digest != "$last" ]] && break
    sleep 0.05
  done
  ((colours >= 2)) || fail "the countdown box shows one flat colour at $number"
  [[ -z ${seen[$digest]:-} ]] ||
    fail "at $number the countdown box shows the same pixels as at ${seen[$digest]}"
  seen[$digest]=$number
  ticks=$((ticks + 1))
done
((ticks == 5)) || fail "the countdown ticked $ticks times in 8 s of the game's clock, not 5"
dump=$(ask "dump _level1/_playerA")
grep -q '"x":50.0,"y":50.0}}$' <<<"$dump" || fail "the figure moved: ${dump: -120}"

quit_game
echo "window countdown test: ok (${#seen[@]} pictures of the box for ${ticks} ticks)"
