#!/usr/bin/env bash
# Makes the scripts of the frames check that are not committed: a level won by the tests' bot
# (won.txt) and seeded fuzz sessions (fuzz-SEED.txt), each playing the same game wherever it
# is played back. usage: frame_scripts.sh OUT WON_LEVEL_SCRIPT GRAVOK_FUZZ SEED...
set -euo pipefail
out=${1:?usage: frame_scripts.sh OUT WON_LEVEL_SCRIPT GRAVOK_FUZZ SEED...}
won=${2:?}
fuzz=${3:?}
shift 3
# Leaks are looked for in the game's own code; system libraries' known ones are suppressed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0}
mkdir -p "$out"
# Level 3: a walker on the board and a power-up under a brick.
"$won" 3 3 >"$out/won.txt.new"
mv "$out/won.txt.new" "$out/won.txt"
# Short sessions: each frame of a window is checked, and the first commands of a session
# already wander through most screens.
for seed in "$@"; do
  "$fuzz" --replay "$seed" --commands 30 >"$out/fuzz-$seed.txt.new"
  mv "$out/fuzz-$seed.txt.new" "$out/fuzz-$seed.txt"
done
echo "frame scripts made in $out"
