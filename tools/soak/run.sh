#!/usr/bin/env bash
# Plays LEVELS levels (default 1000) back to back in one process and prints the growth of
# resident memory per level. Built without the sanitizers (their quarantine grows by design)
# in build/release, or $GRAVOK_BUILD.
#
# usage: tools/soak/run.sh [LEVELS] [SEED]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${GRAVOK_BUILD:-build/release}
if [[ -z ${GRAVOK_BUILD:-} ]]; then
  [[ -f $build/build.ninja ]] || cmake --preset release >/dev/null
  cmake --build "$build" --target gravok-soak >/dev/null
fi
exec "$build/tools/soak/gravok-soak" "${1:-1000}" "${2:-1}"
