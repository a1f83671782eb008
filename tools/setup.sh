# Sourced by ./play and ./test: the Debian packages the build needs, installed when missing.
# Everything here writes to stderr, so that the game's own standard output stays clean.

GRAVOK_BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libx11-dev fonts-liberation nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libvorbis-dev)
# The window tests run the game under a virtual X server and send it input; bench/run (its
# smoke mode runs with the tests) is Python and sends its keys through libXtst; a window test
# reads the screen back from the X server with xwd; the format test runs clang-format over the
# sources.
GRAVOK_TEST_PACKAGES=(xvfb xdotool libxtst6 python3 x11-apps clang-format)
# The browser version (tools/web/build.sh): emscripten, the tools that fetch and unpack Debian's
# sources of SDL for it, the icons' rasteriser, the precompression of its files. Its test
# (tests/web) drives it in chromium through playwright-core, which npm installs.
GRAVOK_WEB_PACKAGES=(cmake ninja-build pkg-config nlohmann-json3-dev libstb-dev emscripten dpkg-dev librsvg2-bin brotli python3)
# (A node of another origin may carry its own npm, and conflict with Debian's: either serves.)
GRAVOK_WEB_TEST_PACKAGES=(chromium)
command -v node >/dev/null || GRAVOK_WEB_TEST_PACKAGES+=(nodejs)
command -v npm >/dev/null || GRAVOK_WEB_TEST_PACKAGES+=(npm)

# Installs those of the named packages that are not installed yet.
gravok_install_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  ((${#missing[@]} == 0)) && return 0
  echo "gravok: installing ${missing[*]}" >&2
  local sudo=()
  if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
      echo "gravok: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
    # No one is there to type a password in CI: fail instead of hanging.
    [[ "${CI:-}" == true ]] && sudo=(sudo -n)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >&2
}

# Configures the CMake preset once; later builds only build.
gravok_configure() {
  local preset=$1
  if [[ ! -f "build/$preset/CMakeCache.txt" || ! -f "build/$preset/build.ninja" ]]; then
    cmake --preset "$preset" >&2
  fi
}
