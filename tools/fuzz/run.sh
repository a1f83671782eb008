#!/usr/bin/env bash
# Runs many seeded fuzz sessions (default 10000), each in a process of its own, and prints how
# many sessions, inputs and virtual hours were tried and how many failed. Failing sessions
# are saved as replay scripts under fuzz-failures/ (or $GRAVOK_FUZZ_OUT).
#
# usage: tools/fuzz/run.sh [SESSIONS] [FIRST_SEED]
# The fuzzer is built in build/release (or $GRAVOK_BUILD) when it is not there yet.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
sessions=${1:-10000}
first=${2:-1}
build=${GRAVOK_BUILD:-build/release}
if [[ -z ${GRAVOK_BUILD:-} ]]; then
  [[ -f $build/build.ninja ]] || cmake --preset release >/dev/null
  cmake --build "$build" --target gravok-fuzz >/dev/null
fi
exec "$build/tools/fuzz/gravok-fuzz" --sessions "$sessions" --first-seed "$first" \
  --out "${GRAVOK_FUZZ_OUT:-fuzz-failures}"
