#!/usr/bin/env bash
# What the window presents is the game's state, frame by frame: each script runs with
# --check-frames in a real window on one renderer configuration: every frame the window
# presented must match the same state drawn afresh, and so must the last one presented at each
# step of the clock that presented none. Fails naming the script, the configuration and the
# frames saved (shown, fresh and their difference) under OUT/CONFIG/SCRIPT.
# Starts its own virtual X server when there is no display.
#
# usage: frames_check.sh GRAVOK CONFIG OUT SCRIPT...
#   CONFIG: default, software, software-fb-memory or opengl
#   A script's first line may carry its seed (#!gravok --seed N); a line naming
#   `gravok/level.txt = "N"` gives the progress file it starts with.
set -uo pipefail

gravok=${1:?usage: frames_check.sh GRAVOK CONFIG OUT SCRIPT...}
config=${2:?usage: frames_check.sh GRAVOK CONFIG OUT SCRIPT...}
out=${3:?usage: frames_check.sh GRAVOK CONFIG OUT SCRIPT...}
shift 3
(($# > 0)) || { echo "frames check: no scripts given" >&2; exit 2; }
name="frames check ($config)"
# The window opens at 80% of the screen: 800 x 500, the stage's own size, for SDL's own choice
# (on a machine without a GPU the same path as software-fb-memory), and 1024 x 640 for the
# others, where every edge falls between pixels.
screen=1280x800
[[ $config == default ]] && screen=1000x625
source "$(dirname "${BASH_SOURCE[0]}")/support/window_test.sh"

# The renderer each configuration must end up with: a hint SDL could not honour would
# otherwise check another path than the one named.
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
case $config in
  default) want="" ;;  # SDL's choice, or the game's own on a machine without a GPU
  software) export SDL_RENDER_DRIVER=software want=software ;;
  software-fb-memory) export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 want=software ;;
  opengl) export SDL_RENDER_DRIVER=opengl want=opengl ;;
  *) fail "unknown configuration $config" ;;
esac

failures=0
for script in "$@"; do
  base=$(basename "$script" .txt)
  saved="$out/$config/$base"
  rm -rf "$saved" "$work/docs"
  mkdir -p "$work/docs/gravok"
  progress=$(sed -n 's/.*gravok\/level\.txt = "\([0-9]*\)".*/\1/p' "$script" | head -n 1)
  [[ -n $progress ]] && printf '%s' "$progress" >"$work/docs/gravok/level.txt"
  seed=()
  head -n 1 "$script" | grep -q '^#!gravok' || seed=(--seed 1)
  status=0
  timeout 600 "${gravok_env[@]}" "$gravok" --documents "$work/docs" "${seed[@]}" --script "$script" --check-frames "$saved" \
    >"$work/out" 2>"$work/err" || status=$?
  summary=$(grep -m 1 'frames checked' "$work/err" || true)
  problem=""
  if ((status == 3)); then
    problem="frames differ: ${summary#gravok: }; saved: $(find "$saved" -name '*-diff.png' | sort -V | head -n 3 | tr '\n' ' ')"
  elif ((status != 0)); then
    problem="exit status $status: $(tail -n 5 "$work/err" | tr '\n' ' ')"
  elif [[ -z $summary ]]; then
    problem="no summary of the frames checked: $(tail -n 5 "$work/err" | tr '\n' ' ')"
  elif ! grep -q '^# fuzz session' "$script" && grep -q '"error"' "$work/out"; then
    # A fuzz session taps what may not be there; any other script must reach what it taps.
    problem="a script line failed: $(grep -m 1 '"error"' "$work/out")"
  elif [[ -n $want && $summary != *"($want renderer)"* ]]; then
    problem="not drawn by the $want renderer: $summary"
  else
    frames=$(sed -n 's/.*frames checked: \([0-9]*\).*/\1/p' <<<"$summary")
    ((frames > 0)) || problem="no frame was checked"
  fi
  if [[ -n $problem ]]; then
    echo "FAIL $base on $config: $problem" >&2
    failures=$((failures + 1))
  else
    echo "ok   $base on $config: ${summary#gravok: }"
    rm -rf "$saved"
  fi
done

if ((failures > 0)); then
  echo "$name: $failures of $# scripts failed" >&2
  exit 1
fi
echo "$name: all $# scripts ok"
