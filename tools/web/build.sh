#!/usr/bin/env bash
# Builds the browser version into build/web/site and prints that folder on stdout (everything
# else goes to stderr). Installs what it needs from Debian and builds SDL for the browser once
# (tools/web/build-deps.sh).
#   --cached-only   no installing, no network: fail with status 3 unless emscripten and the
#                   browser builds of SDL are already there (for the test suite)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
# One build at a time: ./test starts one beside its debug build, and its test of the site waits
# here for that one to end (and then finds everything up to date).
mkdir -p build
exec 9>build/.web-build.lock
flock 9

if [[ ${1:-} == --cached-only ]]; then
  command -v emcc >/dev/null || exit 3
  deps=$(tools/web/build-deps.sh --check) || exit 3
else
  source tools/setup.sh
  gravok_install_packages "${GRAVOK_WEB_PACKAGES[@]}"
  deps=$(tools/web/build-deps.sh)
fi

# emcc's optimiser needs acorn, which Debian keeps in its shared node modules folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Configured once, and again when the libraries were rebuilt for new versions.
if [[ ! -f build/web/build.ninja ]] || ! grep -qxF "GRAVOK_WEB_DEPS:PATH=$deps" build/web/CMakeCache.txt; then
  emcmake cmake -S . -B build/web -G Ninja -DGRAVOK_WEB=ON -DCMAKE_BUILD_TYPE=Release \
    "-DGRAVOK_WEB_DEPS=$deps" >&2
fi
cmake --build build/web >&2
echo "$root/build/web/site"
