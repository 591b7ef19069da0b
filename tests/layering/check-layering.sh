#!/usr/bin/env bash
# The layers as the includes hold them: the core (src/core), the application context (src/app)
# and the readiness check's rules (src/check/rules) include nothing of GTK, WebKit, GLib or
# AppKit and no backend; the core includes nothing of the layers above it; a backend never
# includes the other. Prints each include that breaks a rule and fails on any.
#
#   tests/layering/check-layering.sh ROOT
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

status=0
# forbid DIRS REGEX WHY: no #include or #import in the C, C++ and Objective-C++ files below DIRS
# names a header matching REGEX.
forbid() {
  local dirs=$1 pattern=$2 why=$3 hits
  # shellcheck disable=SC2086
  hits=$(grep -rnE --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.mm' \
    --include='*.in' "^[[:space:]]*#[[:space:]]*(include|import)[[:space:]]*[<\"]($pattern)" $dirs || true)
  if [ -n "$hits" ]; then
    printf 'layering: %s\n%s\n' "$why" "$hits"
    status=1
  fi
}

platform='gtk/|gdk/|glib|gio/|webkit2/|webkit/|libsoup/|jsc/|X11/|AppKit/|WebKit/|Cocoa/|Foundation/|Network/|objc/|platform/'
forbid "src/core src/app src/check/rules" "$platform" "the platform-neutral layers include a platform header"
forbid "src/core" 'app/|check/' "the core includes a layer above it"
forbid "src/platform/gtk" 'platform/cocoa/' "the GTK backend includes the Cocoa backend"
forbid "src/platform/cocoa" 'platform/gtk/' "the Cocoa backend includes the GTK backend"
[ "$status" -eq 0 ] && echo "layering: every include keeps to its layer"
exit "$status"
