#!/usr/bin/env bash
# Builds SDL2, SDL2_image, freetype and SDL2_ttf for the browser, as static
# libraries, from Debian's own source packages (emscripten's port system downloads from the
# network and cannot work here). The result lives outside the source tree, in a folder named
# after the emscripten and package versions, and is reused while it is there.
#
#   tools/web/build-deps.sh            builds when needed; prints the prefix on stdout
#   tools/web/build-deps.sh --check    prints the prefix if it is built, else fails (no network)
#
# Everything but the prefix goes to stderr.
set -euo pipefail

mode=build
case "${1:-}" in
  --check) mode=check ;;
  "") ;;
  *)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac

log() { echo "build-deps: $*" >&2; }

# The binary packages whose sources we build; their versions (from the system's own package
# lists, so no network is needed to find the cache) name the cache folder.
declare -A SOURCE_OF=([libsdl2-dev]=libsdl2 [libsdl2-image-dev]=libsdl2-image
  [libsdl2-ttf-dev]=libsdl2-ttf [libfreetype-dev]=freetype)
ORDER=(libsdl2-dev libsdl2-image-dev libfreetype-dev libsdl2-ttf-dev)

if ! command -v emcc >/dev/null; then
  [[ $mode == check ]] && exit 1
  log "installing emscripten"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends emscripten dpkg-dev >&2
fi
command -v dpkg-source >/dev/null || {
  [[ $mode == check ]] && exit 1
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends dpkg-dev >&2
}

emver=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
[[ -n $emver ]] || {
  log "cannot read the emscripten version"
  exit 1
}
# The flags below were worked out with Debian 12's emscripten; another may need others.
[[ $emver == 3.1.6 ]] || log "emscripten $emver: these builds are known to work with 3.1.6"
declare -A VERSION
key="emscripten-$emver"
for bin in "${ORDER[@]}"; do
  v=$(apt-cache policy "$bin" | sed -n 's/^ *Candidate: //p')
  [[ -n $v && $v != "(none)" ]] || {
    log "no version known for $bin (apt-get update first?)"
    exit 1
  }
  VERSION[$bin]=$v
  key+="_${SOURCE_OF[$bin]}-${v//[:~+]/.}"
done

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/gravok-web"
prefix="$cache_root/$key"
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi
[[ $mode == check ]] && exit 1

# emcc's optimiser needs acorn; Debian keeps it in its shared node modules folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

work="$cache_root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/sources" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# A private apt configuration with the deb-src counterparts of the system's Debian entries, so
# the system's own sources stay untouched.
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    # One deb822 stanza per paragraph: keep those of Debian's archive, as deb-src.
    awk -v RS= -v ORS='\n\n' '/Types:[^\n]*deb/ && /URIs:[^\n]*debian/' "$f" |
      sed -e 's/^Types:.*/Types: deb-src/' -e '/^Enabled:/d'
  done
  if [[ -f /etc/apt/sources.list ]]; then
    # One-line entries, written out as deb822 stanzas.
    sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*debian[^ ]*\) \([^ ]*\) \(.*\)$/Types: deb-src\nURIs: \2\nSuites: \3\nComponents: \4\n/p' \
      /etc/apt/sources.list
  fi
} >"$work/apt/sources/gravok-src.sources"
grep -q 'Types: deb-src' "$work/apt/sources/gravok-src.sources" || {
  log "no Debian archive found in the system's apt sources"
  exit 1
}
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/sources"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache")
# apt's download user cannot enter root's home; root may fetch for itself there.
((EUID == 0)) && apt_opts+=(-o APT::Sandbox::User=root)
log "fetching the source package lists"
apt-get "${apt_opts[@]}" update >&2

declare -A DIR
for bin in "${ORDER[@]}"; do
  src=${SOURCE_OF[$bin]}
  log "fetching $src ${VERSION[$bin]}"
  (cd "$work/src" && apt-get "${apt_opts[@]}" source "$src=${VERSION[$bin]}" >&2)
  d=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$src-[0-9]*" | head -n1)
  [[ -n $d ]] || {
    log "unpacked source of $src not found"
    exit 1
  }
  DIR[$bin]=$d
done

jobs=$(nproc)
common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_PREFIX_PATH=$prefix"
  "-DCMAKE_FIND_ROOT_PATH=$prefix" -DBUILD_SHARED_LIBS=OFF -G Ninja)
build() {
  local name=$1 dir=$2
  shift 2
  log "building $name"
  emcmake cmake -S "$dir" -B "$work/build/$name" "${common[@]}" "$@" >&2
  cmake --build "$work/build/$name" -j"$jobs" >&2
  cmake --install "$work/build/$name" >&2
}

build SDL2 "${DIR[libsdl2-dev]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
sdl=("-DSDL2_DIR=$prefix/lib/cmake/SDL2")
build SDL2_image "${DIR[libsdl2-image-dev]}" "${sdl[@]}" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_SVG=ON \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF
build freetype "${DIR[libfreetype-dev]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build SDL2_ttf "${DIR[libsdl2-ttf-dev]}" "${sdl[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF "-DFREETYPE_INCLUDE_DIRS=$prefix/include/freetype2" \
  "-DFREETYPE_LIBRARY=$prefix/lib/libfreetype.a"

# Only the installed libraries are kept.
rm -rf "$work"
touch "$prefix/.complete"
log "done: $prefix"
echo "$prefix"
