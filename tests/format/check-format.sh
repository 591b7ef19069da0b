#!/bin/sh
# Fails when a tracked C, C++ or Objective-C++ file differs from what clang-format makes of it
# with the tree's .clang-format, and names each such file. clang-format 14 (Debian 12's) is the
# reference: other versions break some lines differently. To apply it:
#   git ls-files '*.c' '*.h' '*.cpp' '*.hpp' '*.mm' | xargs clang-format-14 -i
# The Apple API stand-ins under tests/cocoa keep the layout of the headers they stand in for.
set -eu
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format check: clang-format not found: apt-get install clang-format" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.c' '*.h' '*.cpp' '*.hpp' '*.mm')
else
  files=$(find src tools tests bench -name '*.c' -o -name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.mm')
fi
files=$(printf '%s\n' "$files" | grep -v -e '^tests/cocoa/include/' -e '^tests/cocoa/host-fixups/')
count=$(printf '%s\n' "$files" | wc -l)
# One run over every file is quick; only when it fails is each file run alone, to name it.
# shellcheck disable=SC2086
if "$format" --dry-run -Werror $files >/dev/null 2>&1; then
  echo "format check: $count files formatted"
  exit 0
fi
bad=0
for file in $files; do
  if ! "$format" --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "format check: $file is not formatted (clang-format -i $file)"
    bad=$((bad + 1))
  fi
done
echo "format check: $bad of $count files are not formatted"
exit 1
