#!/usr/bin/env bash
# The machine letting the game down: no sound device, no display, a missing or broken asset
# file, a documents folder that cannot be made. Each has one defined outcome: play on
# silently, or stop with one clear line on standard error and a non-zero status.
# Usage: env_faults_test.sh GRAVOK SOURCE_DIR
set -uo pipefail

gravok=${1:?usage: env_faults_test.sh GRAVOK SOURCE_DIR}
src=${2:?usage: env_faults_test.sh GRAVOK SOURCE_DIR}
# Leaks are looked for in the game's own code; system libraries' known ones are suppressed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/lsan.supp:print_suppressions=0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  for f in out err; do
    [[ -s "$work/$f" ]] && { echo "--- std$f:" >&2; head -c 2000 "$work/$f" >&2; echo >&2; }
  done
  failures=$((failures + 1))
}

# Runs the game with a time limit; the status is in $status.
run() {
  timeout 60 "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
}

# One line on standard error that contains $1, and a non-zero status.
one_clear_line() {
  local what=$1 lines
  lines=$(wc -l <"$work/err")
  [[ $status -ne 0 && $status -ne 124 ]] || { fail "$what: status $status"; return; }
  [[ $lines -eq 1 ]] || { fail "$what: $lines lines on standard error"; return; }
  grep -qF -- "$2" "$work/err" || fail "$what: the line does not name $2"
}

# Into level 1 and a little play: the click, the music, a bomb. (A window's waits are real
# time; the points answer 3500 ms of the game's clock after the opening, which a slow first
# frame of the fade holds back. A sanitised build on a busy machine took more than the one
# second this gave: three to spare.)
cat >"$work/play.txt" <<'SCRIPT'
tap _coperta/playbtn
wait 6500
tap _selectLevel/point1
wait 300
tap _level1/_medievalBanner
wait 1100
key 32
wait 100
dump _level1
log
quit
SCRIPT

# --- No sound device: a window (the dummy video driver, asked for by name) and no audio.
for audio in bogus-driver disk; do
  mkdir -p "$work/docs-$audio"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=$audio SDL_DISKAUDIOFILE="$work/audio.raw" \
    run "$gravok" --documents "$work/docs-$audio" --script "$work/play.txt"
  [[ $status -eq 0 ]] || fail "audio $audio: status $status"
  grep -q '"class":"level1"' "$work/out" || fail "audio $audio: level 1 did not start"
  grep -q '"name":"bgSound"' "$work/out" || fail "audio $audio: the music was not started"
  grep -q '"error"' "$work/out" && fail "audio $audio: a command failed"
  [[ -s "$work/err" ]] && fail "audio $audio: wrote to standard error"
done

# --- No display at all: no X, no Wayland, no driver asked for.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  timeout 60 "$gravok" --documents "$work/docs-nodisplay" >"$work/out" 2>"$work/err" </dev/null
status=$?
one_clear_line "no display" "display"

# --- Missing and broken asset files, each in a copy of the assets. The sound of level 1's
# crowd is needed only when a level starts: the line comes then.
assets_case() {
  local label=$1 file=$2 how=$3
  rm -rf "$work/assets"
  cp -r "$src/assets" "$work/assets"
  case $how in
    delete) rm "$work/assets/$file" ;;
    truncate) head -c 40 "$src/assets/$file" >"$work/assets/$file" ;;
    garbage) printf '\x00\x01not json at all' >"$work/assets/$file" ;;
    folder) rm "$work/assets/$file" && mkdir "$work/assets/$file" ;;
    *) (cd "$work/assets" && eval "$how") ;;  # a command that damages the copy
  esac
  mkdir -p "$work/docs-assets"
  GRAVOK_ASSETS="$work/assets" run "$gravok" --headless --documents "$work/docs-assets" --script "$work/play.txt"
  one_clear_line "$label" "$work/assets/$file"
}
assets_case "missing clip file" clips/selectLevel.json delete
assets_case "missing clip file of the root" clips/main.json delete
assets_case "truncated clip file" clips/brick.json truncate
assets_case "clip file of garbage" clips/touchController.json garbage
assets_case "missing art file" art/brick_wall.svg delete
assets_case "missing start-up sound" sounds/clickSound.wav delete
assets_case "missing level sound" sounds/crowd.ogg delete
assets_case "folder in place of an art file" art/brick_wall.svg folder
assets_case "folder in place of a level sound" sounds/crowd.ogg folder
assets_case "folder in place of a font" fonts/LiberationSans-Bold.ttf folder
# Clips that would be made for ever, or recurse as deep as the file goes.
assets_case "clip that contains itself" clips/loopA.json \
  "printf '{\"class\":\"loopA\",\"children\":[{\"clip\":\"loopA\"}]}' >clips/loopA.json"
assets_case "two clips that contain each other" clips/loopA.json \
  "printf '{\"class\":\"loopA\",\"children\":[{\"clip\":\"loopB\"}]}' >clips/loopA.json &&
   printf '{\"class\":\"loopB\",\"children\":[{\"container\":\"c\",\"children\":[{\"clip\":\"loopA\"}]}]}' >clips/loopB.json"
assets_case "containers nested 100,000 deep" clips/deep.json \
  "{ printf '{\"class\":\"deep\",\"children\":['; printf '{\"container\":\"c\",\"children\":[%.0s' {1..100000};
     printf ']}%.0s' {1..100000}; printf ']}'; } >clips/deep.json"
# Numbers that no conversion to the game's types can hold.
assets_case "frame count of 1e300" clips/key.json "sed -i 's/\"frames\": 1,/\"frames\": 1e300,/' clips/key.json"
assets_case "text size of -1e300" clips/medievalBanner.json \
  "sed -i 's/\"size\": 18,/\"size\": -1e300,/' clips/medievalBanner.json"
assets_case "position of 1e300" clips/key.json "sed -i '0,/\"x\": [0-9.]*/s//\"x\": 1e300/' clips/key.json"

# --- A sound whose data chunk is empty plays as silence (in a window, where sound is played).
rm -rf "$work/assets"
cp -r "$src/assets" "$work/assets"
printf 'RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00data\x00\x00\x00\x00' \
  >"$work/assets/sounds/clickSound.wav"
mkdir -p "$work/docs-wav"
GRAVOK_ASSETS="$work/assets" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  run "$gravok" --documents "$work/docs-wav" --script "$work/play.txt"
[[ $status -eq 0 ]] || fail "empty sound: status $status"
grep -q '"class":"level1"' "$work/out" || fail "empty sound: level 1 did not start"
[[ -s "$work/err" ]] && fail "empty sound: wrote to standard error"

# --- A window reading its script from standard input ends at the end of it, as headless does.
printf 'wait 200\ndump _coperta/playbtn\n' >"$work/no-quit.txt"
SDL_VIDEODRIVER=dummy timeout 60 "$gravok" --documents "$work/docs-wav" --script - \
  <"$work/no-quit.txt" >"$work/out" 2>"$work/err"
status=$?
[[ $status -eq 0 ]] || fail "window script without quit: status $status (124: it did not end)"
grep -q '"name":"playbtn"' "$work/out" || fail "window script without quit: the dump was not answered"

# --- A screenshot is written as a regular file only: a FIFO or a device at its name is
# refused with an error, and the script goes on.
mkfifo "$work/fifo"
printf 'screenshot %s\nscreenshot /dev/null\nscreenshot %s\nquit\n' "$work/fifo" "$work/shot.png" >"$work/shots.txt"
run "$gravok" --headless --documents "$work/docs-wav" --script "$work/shots.txt"
[[ $status -eq 0 ]] || fail "screenshots: status $status (124: it hung)"
[[ $(grep -c '"error":"screenshot failed' "$work/out") -eq 2 ]] || fail "screenshots: FIFO and device not both refused"
[[ -p "$work/fifo" && -c /dev/null && -f "$work/shot.png" ]] || fail "screenshots: the FIFO, the device or the picture"

# --- A documents folder that cannot be made: the game plays on with level 1.
run "$gravok" --headless --documents /proc/forbidden/x --script "$work/play.txt"
[[ $status -eq 0 ]] || fail "documents: status $status"
grep -q '"class":"level1"' "$work/out" || fail "documents: level 1 did not start"
grep -q '"error"' "$work/out" && fail "documents: a command failed"
[[ -s "$work/err" ]] && fail "documents: wrote to standard error"

[[ $failures -eq 0 ]] && echo "environment faults: all outcomes as expected"
exit $((failures > 0))
