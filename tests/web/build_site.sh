#!/usr/bin/env bash
# Brings the browser version up to date for its test. With GRAVOK_WEB_REQUIRED=1 (./test) it is
# built whatever is missing, installing and building SDL for the browser the first time;
# otherwise only when emscripten and those libraries are there already (skipped if not).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [[ ${GRAVOK_WEB_REQUIRED:-} == 1 ]]; then
  out=$("$root/tools/web/build.sh" 2>&1 >/dev/null) || {
    printf '%s\n' "$out" | tail -n 40 >&2
    echo "web build: FAILED" >&2
    exit 1
  }
  echo "web build: up to date"
  exit 0
fi
rc=0
out=$("$root/tools/web/build.sh" --cached-only 2>&1 >/dev/null) || rc=$?
case $rc in
  0) echo "web build: up to date" ;;
  3) echo "web build: skipped (no emscripten or SDL for the browser; ./play web builds them)" ;;
  *)
    printf '%s\n' "$out" | tail -n 40 >&2
    echo "web build: FAILED" >&2
    exit 1
    ;;
esac
