#!/usr/bin/env bash
# The browser build played in headless chromium on a phone-sized touch screen. Skips (status 0,
# one "skipped" line) when there is no chromium or no web version to test (the web_site test
# brings it up to date first: tests/web/build_site.sh). With
# GRAVOK_WEB_REQUIRED=1 (./test sets it) nothing may be missing: a skip is a failure.
# Usage: tests/web/run.sh [SITE_DIR]   (a given folder is tested as it is; default: build/web/site)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
site=${1:-}

skip() {
  if [[ ${GRAVOK_WEB_REQUIRED:-} == 1 ]]; then
    echo "web test: FAILED: $*" >&2
    exit 1
  fi
  echo "web test: skipped ($*)"
  exit 0
}

chromium=$(command -v chromium || true)
[[ -n $chromium ]] || skip "chromium is not installed"
# The web_site test has brought build/web/site up to date (tests/web/build_site.sh).
site=${site:-$root/build/web/site}
for f in index.html index.js index.wasm index.data sw.js; do
  [[ -f $site/$f ]] || skip "no web build in $site; ./play web builds it"
done
command -v node >/dev/null && command -v npm >/dev/null || skip "node and npm are not installed"

# playwright-core lives outside the source tree, installed once per version. Its version is
# the last to run on Debian 12's Node.js 18 (later ones want 20).
modules=${XDG_CACHE_HOME:-$HOME/.cache}/gravok-web/node
if ! cmp -s "$here/package.json" "$modules/package.json" || [[ ! -d $modules/node_modules/playwright-core ]]; then
  mkdir -p "$modules"
  cp "$here/package.json" "$modules/package.json"
  if ! npm install --prefix "$modules" --no-audit --no-fund --loglevel=error >&2; then
    rm -f "$modules/package.json"
    skip "playwright-core could not be installed from npm"
  fi
fi

NODE_PATH="$modules/node_modules" exec node "$here/browser_test.cjs" "$site" "$chromium"
