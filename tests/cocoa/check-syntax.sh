#!/usr/bin/env bash
# Compile check of the Apple build on Linux. Every source file that goes into Mirvolt.app (the
# core src/core, the application layer src/app, src/main.cpp and every src/platform/cocoa/*.mm)
# is compiled with clang -fsyntax-only for two macOS targets, x86_64-apple-macos10.13 (the
# bundle's minimum system) and arm64-apple-macos11 (the first arm64 one), so that __APPLE__
# and the deployment version are what a Mac's compiler sees and availability is checked: a
# call to an API newer than the target outside an @available guard is an error. The project's
# warning set applies, as errors.
#
# Declarations compiled against, since this machine has no macOS SDK:
#   - C and C++ library: the host's glibc and libstdc++ headers, with
#     tests/cocoa/include/macos_system_shim.h putting the macOS prototype in place of each host
#     declaration the program calls that differs on macOS (pthread_setname_np), and
#     tests/cocoa/host-fixups/arm64 letting the x86-64 host headers serve an LP64 arm64 target;
#   - AppKit and Foundation: GNUstep's headers (Debian libgnustep-gui-dev), with
#     tests/cocoa/include/mirvolt_appkit_check_shim.h for the newer AppKit names GNUstep lacks;
#   - WebKit: the project's own tests/cocoa/include/WebKit/WebKit.h;
#   - the Network framework's path monitor: tests/cocoa/include/Network/Network.h.
# Both shims, WebKit.h and Network.h are checked against Apple's API facts by check-api-table.py.
#
# What it proves: every Apple-build source is well-formed for both macOS targets against those
# declarations, uses the core's interfaces correctly, guards every API newer than its target,
# and calls the macOS forms of the system functions the shim covers. What it does not: that
# GNUstep's and the host's declarations match the macOS SDK in every detail (a Linux-only
# header that exists on this machine still compiles), the build-generated data files, linking,
# or behaviour on macOS.
#
# Needs: clang, GCC's C++ headers, and Debian's libgnustep-gui-dev and gnustep-make.
#   tests/cocoa/check-syntax.sh [DASHBOARD_ORIGIN]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
origin=${1:-https://localhost:8443}
clang=${CLANG:-clang++}
targets=(x86_64-apple-macos10.13 arm64-apple-macos11)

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

# The host's C++ and C library headers. An Apple target makes clang look for a macOS SDK's
# headers, so they are named here; _GNU_SOURCE is what libstdc++ needs on glibc (g++ sets it
# on Linux). Clang predefines __nonnull as a nullability keyword for Apple targets, while glibc
# uses the name for an attribute macro of its own: the predefinition is dropped.
host=$(gcc -dumpmachine)
gcc_major=$(gcc -dumpversion | cut -d. -f1)
host_headers=(-nostdinc++ -isystem "/usr/include/c++/$gcc_major"
              -isystem "/usr/include/$host/c++/$gcc_major" -isystem "/usr/include/$host"
              -D_GNU_SOURCE -U__nonnull)
[ -d "/usr/include/c++/$gcc_major" ] ||
  { echo "check-syntax: no libstdc++ headers under /usr/include/c++/$gcc_major" >&2; exit 2; }

# The generated headers the build makes from the dashboard origin and the product's names,
# made here the same way, with the names of a build without branding options.
gen=$(mktemp -d)
trap 'rm -rf "$gen"' EXIT
mkdir -p "$gen/core"
sed -e "s|@MIRVOLT_DASHBOARD_ORIGIN@|$origin|" -e "s|@MIRVOLT_DASHBOARD_PATH@|/|" \
  "$root/src/core/dashboard_origin.hpp.in" >"$gen/core/dashboard_origin.hpp"
sed -e "s|@MIRVOLT_PRODUCT_NAME@|Mirvolt|" -e "s|@MIRVOLT_PACKAGE_NAME@|mirvolt|" \
  -e "s|@MIRVOLT_IDENTIFIER@|co.mirvolt.app|" -e "s|@MIRVOLT_VERSION@|1.0.0|" \
  -e "s|@MIRVOLT_CONTEXT_DESCRIPTION@|Mirvolt macOS Web Frame App|" \
  -e "s|@MIRVOLT_MAINTAINER@|Mirvolt Team|" \
  "$root/src/core/product.hpp.in" >"$gen/core/product.hpp"

# GNUstep's own preprocessor settings (gnustep-config --objc-flags), without its warning and
# code-generation options, which do not matter to a syntax check.
gnustep_defines=(-DGNUSTEP -DGNUSTEP_BASE_LIBRARY=1 -DGNU_GUI_LIBRARY=1 -DGNU_RUNTIME=1
                 -D_NATIVE_OBJC_EXCEPTIONS)
warnings=(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
          -Woverloaded-virtual -Wimplicit-fallthrough
          -Wunguarded-availability -Wunguarded-availability-new -Werror)

mapfile -t cxx_files < <(cd "$root" && find src/core src/app -name '*.cpp' | sort; echo src/main.cpp)
mapfile -t objcxx_files < <(cd "$root" && find src/platform/cocoa -name '*.mm' | sort)
[ "${#objcxx_files[@]}" -gt 0 ] || { echo "check-syntax: no .mm files under src/platform/cocoa" >&2; exit 1; }

# One compile: check_one TARGET FILE LOG. The deployment version is the target's, so the
# Objective-C runtime is that macOS release's.
check_one() {
  local target=$1 file=$2 log=$3 version=${1##*-macos}
  local flags=(-target "$target" -fsyntax-only -std=c++20)
  # Ahead of the host headers, which it corrects for arm64.
  case "$target" in arm64-*) flags+=(-isystem "$root/tests/cocoa/host-fixups/arm64") ;; esac
  flags+=("${host_headers[@]}" -I"$root/src" -I"$gen"
          -include "$root/tests/cocoa/include/macos_system_shim.h" "${warnings[@]}")
  if [[ $file == *.mm ]]; then
    flags+=(-x objective-c++ -fobjc-runtime="macosx-$version" -fblocks -fobjc-exceptions
            "${gnustep_defines[@]}" -I"$root/tests/cocoa/include"
            -isystem "$gnustep_headers" -isystem "$objc_runtime_headers"
            -include "$root/tests/cocoa/include/mirvolt_appkit_check_shim.h")
  fi
  "$clang" "${flags[@]}" "$root/$file" >"$log" 2>&1
  echo $? >"$log.status"
}

# A few compilers at a time; each writes its diagnostics to its own log.
jobs=${MIRVOLT_CHECK_JOBS:-4}
names=() logs=() running=0 n=0
for target in "${targets[@]}"; do
  for file in "${cxx_files[@]}" "${objcxx_files[@]}"; do
    names[n]="$target  $file"
    logs[n]="$gen/check-$n.log"
    check_one "$target" "$file" "${logs[n]}" &
    n=$((n + 1)) running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
  done
done
wait
failed=0
for i in "${!names[@]}"; do
  if [ "$(cat "${logs[i]}.status" 2>/dev/null)" = 0 ]; then
    echo "ok    ${names[i]}"
  else
    echo "FAIL  ${names[i]}"
    cat "${logs[i]}"
    failed=$((failed + 1))
  fi
done
echo "macOS compile check: ${#names[@]} compile(s) of $(( ${#cxx_files[@]} + ${#objcxx_files[@]} )) file(s) for ${#targets[@]} targets, $failed failed"
[ "$failed" -eq 0 ]
