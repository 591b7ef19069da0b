#!/usr/bin/env bash
# Compile check of the macOS backend on Linux: every src/platform/cocoa/*.mm is compiled with
# clang -fsyntax-only as Objective-C++ (C++20, no ARC, as the backend is built on a Mac) against
# GNUstep's AppKit headers, the project's own WebKit declarations (tests/cocoa/include/WebKit)
# and a shim for the AppKit names GNUstep lacks (tests/cocoa/include/mirvolt_appkit_check_shim.h).
# The project's warning set applies, as errors. Exits non-zero on the first file that fails.
#
# What it proves: the backend is well-formed Objective-C++ against those declarations and
# against the real core headers. What it does not: that the declarations match the macOS SDK
# in every detail, that the code links, or that it behaves right on macOS.
#
# Needs: clang, and Debian's libgnustep-gui-dev and gnustep-make.
#   tests/cocoa/check-syntax.sh [DASHBOARD_ORIGIN]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
origin=${1:-https://localhost:8443}
clang=${CLANG:-clang++}

command -v "$clang" >/dev/null || { echo "check-syntax: $clang not found" >&2; exit 2; }
command -v gnustep-config >/dev/null ||
  { echo "check-syntax: gnustep-config not found (install gnustep-make libgnustep-gui-dev)" >&2; exit 2; }
gnustep_headers=$(gnustep-config --variable=GNUSTEP_SYSTEM_HEADERS)
[ -f "$gnustep_headers/AppKit/AppKit.h" ] ||
  { echo "check-syntax: no AppKit headers under $gnustep_headers (install libgnustep-gui-dev)" >&2; exit 2; }
# Debian's GNUstep runs on GCC's Objective-C runtime, whose headers live with GCC.
objc_runtime_headers=$(dirname "$(gcc -print-file-name=include/objc/objc.h)")/..
[ -f "$objc_runtime_headers/objc/objc.h" ] ||
  { echo "check-syntax: GCC's Objective-C runtime headers not found (libobjc-12-dev, a dependency of libgnustep-base-dev)" >&2; exit 2; }

# The generated header the build makes from the dashboard origin, made here the same way.
gen=$(mktemp -d)
trap 'rm -rf "$gen"' EXIT
mkdir -p "$gen/shell"
sed "s|@MIRVOLT_DASHBOARD_ORIGIN@|$origin|" "$root/src/shell/dashboard_origin.hpp.in" \
  >"$gen/shell/dashboard_origin.hpp"

# GNUstep's own preprocessor settings (gnustep-config --objc-flags), without its warning and
# code-generation options, which do not matter to a syntax check.
gnustep_defines=(-DGNUSTEP -DGNUSTEP_BASE_LIBRARY=1 -DGNU_GUI_LIBRARY=1 -DGNU_RUNTIME=1
                 -D_NATIVE_OBJC_EXCEPTIONS)
warnings=(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
          -Woverloaded-virtual -Wimplicit-fallthrough -Werror)

files=("$root"/src/platform/cocoa/*.mm)
[ -e "${files[0]}" ] || { echo "check-syntax: no .mm files under src/platform/cocoa" >&2; exit 1; }
# One compiler per file, a few at a time; each writes its diagnostics to its own log.
jobs=${MIRVOLT_CHECK_JOBS:-4}
check_one() {
  "$clang" -fsyntax-only -x objective-c++ -std=c++20 \
    -fobjc-runtime=gnustep-2.0 -fblocks -fobjc-exceptions "${gnustep_defines[@]}" \
    -I"$root/tests/cocoa/include" -I"$root/src" -I"$gen" \
    -isystem "$gnustep_headers" -isystem "$objc_runtime_headers" \
    -include "$root/tests/cocoa/include/mirvolt_appkit_check_shim.h" \
    "${warnings[@]}" "$1" >"$2" 2>&1
  echo $? >"$2.status"
}
pids=() logs=()
for i in "${!files[@]}"; do
  logs[i]="$gen/check-$i.log"
  check_one "${files[i]}" "${logs[i]}" || true &
  pids[i]=$!
  if [ $(( (i + 1) % jobs )) -eq 0 ]; then wait "${pids[@]:$((i + 1 - jobs)):jobs}"; fi
done
wait
failed=0
for i in "${!files[@]}"; do
  name=${files[i]#"$root"/}
  if [ "$(cat "${logs[i]}.status" 2>/dev/null)" = 0 ]; then
    echo "ok    $name"
  else
    echo "FAIL  $name"
    cat "${logs[i]}"
    failed=$((failed + 1))
  fi
done
echo "cocoa compile check: ${#files[@]} file(s), $failed failed"
[ "$failed" -eq 0 ]
