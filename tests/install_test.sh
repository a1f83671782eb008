#!/usr/bin/env bash
# `cmake --install` of the build folder GRAVOK lives in: the program, its assets, a desktop
# entry and its icon land under the prefix, and the program finds the assets next to itself
# from any folder, also once the installed tree has been moved.
# Usage: install_test.sh GRAVOK [SOURCE_DIR]
set -euo pipefail

gravok=${1:?usage: install_test.sh GRAVOK [SOURCE_DIR]}
build=$(cd "$(dirname "$gravok")" && pwd)
[[ -f "$build/CMakeCache.txt" ]] || { echo "install test: $build is not a build folder" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy
unset GRAVOK_ASSETS

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 || fail "install failed: $(tail -n 20 "$work/install.log")"

prefix=$work/first
[[ -x "$prefix/bin/gravok" ]] || fail "no program at bin/gravok"
[[ -d "$prefix/share/gravok/assets/clips" && -d "$prefix/share/gravok/assets/art" ]] || fail "no assets"
if [[ -n "${2:-}" ]]; then
  diff -rq "$2/assets" "$prefix/share/gravok/assets" >&2 || fail "the installed assets are not the source's"
fi

entry=$prefix/share/applications/gravok.desktop
[[ -f "$entry" ]] || fail "no desktop entry"
grep -qx 'Exec=gravok' "$entry" || fail "the desktop entry does not start gravok"
grep -qx 'Icon=gravok' "$entry" || fail "the desktop entry does not name the icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
icons=$prefix/share/icons/hicolor
grep -q '<svg' "$icons/scalable/apps/gravok.svg" || fail "no scalable icon"
png=$icons/256x256/apps/gravok.png
[[ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || fail "no 256 px PNG icon"
# The PNG header's width and height, big-endian at bytes 16 to 23.
[[ "$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ')" == " 0 0 1 0 0 0 1 0" ]] || fail "the PNG icon is not 256 x 256"

# Runs the installed program at prefix $1 from a folder of its own; prints the driver's answer.
run() {
  mkdir -p "$work/elsewhere" "$work/docs"
  printf 'dump _coperta\nquit\n' >"$work/script"
  (cd "$work/elsewhere" && "$1/bin/gravok" --headless --documents "$work/docs" --script "$work/script")
}
grep -q '"tree"' <<<"$(run "$prefix")" || fail "the installed program shows no title"

# Moved as a whole, it still runs from where it now is, and reads its own copy of the assets:
# break that copy, and the error names it.
mv "$work/first" "$work/moved"
prefix=$work/moved
grep -q '"tree"' <<<"$(run "$prefix")" || fail "the moved program shows no title"
clip=$(find "$prefix/share/gravok/assets/clips" -name '*.json' | head -n 1)
echo 'not a clip' >"$clip"
if run "$prefix" >"$work/out" 2>"$work/err"; then fail "a broken installed clip went unnoticed"; fi
# The path may come as <prefix>/bin/../share/...: it is found from the program's folder.
grep -F "$prefix/" "$work/err" | grep -qF "share/gravok/assets/clips/$(basename "$clip")" || fail "the program did not read its installed assets: $(cat "$work/err")"
echo "install test: ok"
