#!/usr/bin/env bash
# Every C++ source and header is laid out as the checked-in .clang-format says: fails naming
# the files that are not (clang-format -i FILE puts one right).
#
# usage: format_test.sh GRAVOK SOURCE_DIR (the program is not used)
set -euo pipefail
root=${2:?usage: format_test.sh GRAVOK SOURCE_DIR}
cd "$root"
command -v clang-format >/dev/null || { echo "format test: clang-format is not installed" >&2; exit 1; }
# Tracked files and new ones not ignored; a tree without git falls back to the source folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench tools -name '*.cpp' -o -name '*.h')
fi
((${#files[@]} > 0)) || { echo "format test: no sources found under $root" >&2; exit 1; }
bad=()
for f in "${files[@]}"; do
  [[ -f $f ]] || continue  # deleted but not yet committed
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]} > 0)); then
  echo "format test: not formatted (clang-format -i them): ${bad[*]}" >&2
  exit 1
fi
echo "format test: ${#files[@]} files formatted"
