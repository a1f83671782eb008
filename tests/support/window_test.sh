# Sourced by the real-window tests: a virtual X server when there is no display, the game in a
# window fed driver commands through a FIFO, and helpers to ask it and wait for its state.
# The sourcing script sets `name` (for messages) first, and `screen` for a virtual X server of
# another size than 1280 x 800; `work` is its scratch folder.

export SDL_AUDIODRIVER=dummy
# Leaks are looked for in the game's own code; system libraries' known ones are suppressed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0}
# SDL opens the GL libraries when it makes a window and closes them as it ends: what they still
# held would be told as leaks of no known library. Loaded from the start, they stay, and their
# memory is seen to be theirs. (The sanitizer's runtime then no longer comes first: allowed.)
# Only the game is started so: "${gravok_env[@]}" "$gravok" ...
gravok_env=(env)
gl_libs=()
for lib in libGL.so.1 libGLX_mesa.so.0; do
  path=$(/sbin/ldconfig -p 2>/dev/null | awk -v l="$lib" '$1 == l && /x86-64|64bit/ { print $NF; exit }')
  [[ -n $path ]] && gl_libs+=("$path")
done
if ((${#gl_libs[@]} > 0)); then
  dri=$(dirname "${gl_libs[0]}")/dri/swrast_dri.so
  [[ -f $dri ]] && gl_libs+=("$dri")
  gravok_env+=("LD_PRELOAD=$(IFS=:; echo "${gl_libs[*]}")${LD_PRELOAD:+:$LD_PRELOAD}"
    "ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0")
fi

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
  echo "$name: $*" >&2
  for f in out err; do
    [[ -s "$work/$f" ]] && { echo "--- game std$f:" >&2; tail -n 40 "$work/$f" | cut -c1-400 >&2; }
  done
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
  # -displayfd lets the server take the first free display number itself: no race with
  # another server starting at the same time.
  # The sourcing script may set `screen` (WxH); the game opens at 80% of it, at 8:5.
  # -noreset: an X server resets when its last client leaves, and refuses clients meanwhile; the
  # game would find no display just after the check below left.
  Xvfb -displayfd 3 -noreset -screen 0 "${screen:-1280x800}x24" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb=$!
  await 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
  # The number is written once the server listens; still, let a client in before the game
  # tries, so that a server slow to settle under load is not taken for no display at all.
  await 100 xdotool getdisplaygeometry >/dev/null 2>&1 ||
    fail "Xvfb on $DISPLAY does not answer: $(cat "$work/xvfb.log")"
fi

# Starts the game in a window with the given options, reading commands from a FIFO, and
# waits for its window; sets wid and the window's X, Y, WIDTH and HEIGHT.
start_game() {
  mkfifo "$work/commands"
  mkdir -p "$work/documents"
  "${gravok_env[@]}" "$gravok" --documents "$work/documents" "$@" --script "$work/commands" >"$work/out" 2>"$work/err" &
  game=$!
  # Read-write: opening never blocks, and the game sees no end of input until we close it.
  exec 4<>"$work/commands"
  send "wait 100"  # the game reads a first line before its window opens
  window_up() {
    kill -0 "$game" 2>/dev/null ||
      fail "the game ended before its window appeared (DISPLAY=$DISPLAY, $(xdotool getdisplaygeometry 2>&1))"
    xdotool search --name '^gravok$' >/dev/null 2>&1
  }
  await 200 window_up || fail "no window named gravok appeared"
  wid=$(xdotool search --name '^gravok$' | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
  ((WIDTH > 0 && HEIGHT > 0)) || fail "window has no size"
}

send() { printf '%s\n' "$1" >&4; }
lines() { wc -l <"$work/out"; }
answered() { (($(lines) > $1)); }
# The answer to one driver command.
ask() {
  local before
  before=$(lines)
  send "$1"
  await 300 answered "$before" || fail "no answer to $1"
  sed -n "$((before + 1))p" "$work/out"
}
# Waits (up to 20 s of real time: the first frames rasterise all the art, slowly under the
# sanitizers) until the answer to command $1 matches $2.
until_state() {
  for ((n = 0; n < 200; n++)); do
    grep -q -- "$2" <<<"$(ask "$1")" && return 0
    sleep 0.1
  done
  fail "never saw $2 in the answer to $1"
}

# Waits as until_state does until the answer to command $1 holds none of the patterns after it.
until_none() {
  local answer pattern
  for ((n = 0; n < 200; n++)); do
    answer=$(ask "$1")
    for pattern in "${@:2}"; do
      grep -q -- "$pattern" <<<"$answer" && { sleep 0.1; continue 2; }
    done
    return 0
  done
  fail "the answer to $1 kept holding ${*:2}"
}

# Taps PATH until the answer to DUMP holds PATTERN: for a button that answers only after a
# delay of the game's clock, which a slow frame (a screen's pictures being made) holds back.
tap_until() {
  for ((n = 0; n < 100; n++)); do
    send "tap $1"
    grep -q -- "$3" <<<"$(ask "$2")" && return 0
    sleep 0.2
  done
  fail "tapping $1 never gave $3 in the answer to $2"
}

# The game's clock (the "t" of a dump): it runs with the frames the game has drawn, which on a
# loaded machine fall behind the wall clock. The title lives as long as the game: a cheap dump.
clock_of() { grep -o '"t":[0-9]*' <<<"$1" | head -n 1 | cut -d: -f2; }  # of dump $1
game_time() { clock_of "$(ask "dump _coperta/playbtn")"; }
# Waits until the game's clock stands at $1 ms or later (up to 60 s of real time).
until_time() {
  local now
  for ((n = 0; n < 600; n++)); do
    now=$(game_time)
    ((now >= $1)) && return 0
    sleep 0.1
  done
  fail "the game's clock stands at $now, never reaching $1"
}
# Waits until $1 ms of the game's clock have run from now.
game_wait() { until_time $(($(game_time) + $1)); }

# Gives an input by the command that follows until the answer to DUMP ($1) holds PATTERN ($2):
# for a key or click that a game still busy with something else may let pass. It gives it again
# only when 600 ms of the game's clock have run with no sign of it: by then the game has read
# the input, so none is taken twice.
give_until() {
  local dump="$1" pattern="$2" answer sent
  shift 2
  for ((try = 0; try < 10; try++)); do
    sent=$(game_time)
    "$@"
    for ((n = 0; n < 200; n++)); do
      answer=$(ask "$dump")
      grep -q -- "$pattern" <<<"$answer" && return 0
      (($(game_time) >= sent + 600)) && break
      sleep 0.05
    done
  done
  fail "$* never gave $pattern in the answer to $dump"
}

# Where the figure stands: the last position of its dump ($1, else a new one) is its own.
figure() { grep -o '"x":[-0-9.]*,"y":[-0-9.]*}}$' <<<"${1:-$(ask "dump _level1/_playerA")}"; }
# Sends a key by the command that follows until the figure stands at $1, $2. A key that lands
# while a step still holds the figure is lost (a step holds it 400 ms of the game's clock), so
# this waits for the state, and sends again only when the figure has not set off in 600 ms of
# the game's clock: by then the game has read the key, so no key is ever taken twice.
step_to() {
  local want="\"x\":$1,\"y\":$2}}" dump from now sent
  shift 2
  for ((try = 0; try < 10; try++)); do
    dump=$(ask "dump _level1/_playerA")
    from=$(figure "$dump")
    sent=$(clock_of "$dump")
    "$@"
    for ((n = 0; n < 200; n++)); do
      dump=$(ask "dump _level1/_playerA")
      now=$(figure "$dump")
      [[ $now == "$want" ]] && return 0
      [[ $now == "$from" ]] && (($(clock_of "$dump") >= sent + 600)) && break
      sleep 0.05
    done
  done
  fail "the figure never reached $want (it stands at $now)"
}

# To a running level 1 through the driver's taps, each screen awaited.
enter_level1() {
  until_state "dump _coperta" '"tree"'
  send "tap _coperta/playbtn"
  local opened
  opened=$(game_time)  # the opening ran at the tap, before this dump
  until_state "dump _selectLevel/point1" '"visible":true'
  until_time $((opened + 3500))  # the points answer 3500 ms after the opening
  tap_until _selectLevel/point1 "dump _level1/_medievalBanner" '"tree"'
  until_state "dump _level1" '"tree":{"alpha":1.0,'  # the level's 3 s fade-in
  tap_until _level1/_medievalBanner "dump _level1" '"countdown_timer":true'
}

# Ends the game by the driver's quit and checks its exit status.
quit_game() {
  send "quit"
  exited() { ! kill -0 "$game" 2>/dev/null; }
  await 200 exited || fail "the game did not end after quit"
  local status=0
  wait "$game" || status=$?
  game=""
  ((status == 0)) || fail "the game exited with status $status"
}
