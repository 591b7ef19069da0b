#!/usr/bin/env bash
# Checks the Debian packages without installing them: each package is extracted into a folder
# of a temporary root, which is removed at the end, pass or fail; nothing on the machine changes.
#
#   tests/package/check-package.sh              builds Mirvolt's package with scripts/package,
#                                               then a branded one, and checks both
#   tests/package/check-package.sh FILE.deb     checks that package (Mirvolt's own)
#
# Checks, for each package: the control fields; the exact set of files; every library the
# binary links comes from a package that the package depends on; the desktop entry
# (desktop-file-validate, and that its Exec and Icon name packaged files); the AppStream metainfo
# (appstreamcli validate, and that it names the entry, the binary and the package's version);
# the hicolor icons (PNG, 8-bit RGBA, the size their folder names, the bundle's files or the
# branded icon scaled); then the extracted binary under the end-to-end harness
# (tests/e2e/package.test.mjs: window, class, icon, About, exit 0; for the branded package also
# the two products side by side with separate data).
# Prints one line per check and ends with "N passed, N failed".
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)

# The branded product: every branding option of scripts/package set, the origin Mirvolt's own
# default, so that the two frame one dashboard and only their data folders keep them apart.
BRAND_ICON=$repo/tests/package/brand-icon.png
BRAND=(--origin https://localhost:8443 --path /console/ --name "Example Ops" --id com.example.ops
       --package example-ops --version 2.1.0 --description "Operations dashboard of the example team"
       --icon "$BRAND_ICON")

top=$(mktemp -d "${TMPDIR:-/tmp}/mirvolt-package-XXXXXX")
trap 'rm -rf "$top"' EXIT

passed=0 failed=0
# check DESCRIPTION COMMAND...: runs the command, prints its output only when it fails.
check() {
  local what=$1 out; shift
  if out=$("$@" 2>&1); then
    passed=$((passed + 1)); echo "ok - $what"
  else
    failed=$((failed + 1)); echo "not ok - $what"
    [ -n "$out" ] && printf '%s\n' "$out" | sed 's/^/    /'
  fi
}
field() { dpkg-deb --field "$deb" "$1"; }
# The value of KEY in the desktop entry's main group.
entry_key() {
  sed -n '/^\[Desktop Entry\]$/,/^\[/{s/^'"$1"'=//p}' "$root/usr/share/applications/$APP_ID.desktop"
}
expect_equal() {  # expect_equal ACTUAL EXPECTED
  [ "$1" = "$2" ] || { echo "got \"$1\", expected \"$2\""; return 1; }
}
# looks_like ICON SOURCE SIZE: ICON is SOURCE scaled to SIZE, within a few per cent of each
# colour (the scaler is gdk-pixbuf's, the reference ImageMagick's).
looks_like() {
  local error
  error=$(compare -metric RMSE "$1" \( "$2" -resize "$3" \) null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
  awk -v e="$error" 'BEGIN { exit !(e != "" && e < 0.05) }' || { echo "RMSE $error against $2 at $3"; return 1; }
}

# check_package DEB ROOT: the checks of one package, extracted into ROOT, against the product
# in APP_ID, PACKAGE, VERSION, PRODUCT, MAINTAINER, ICON (empty: the bundled icons), FRAME_PATH
# and BESIDE (the extracted root of Mirvolt's own package, for the side-by-side test, or empty).
check_package() {
  deb=$1 root=$2
  echo "package: $deb"
  mkdir -p "$root"
  dpkg-deb -x "$deb" "$root" || { echo "not ok - dpkg-deb -x"; failed=$((failed + 1)); return 1; }

  # ---- control fields

  expect_equal() {  # expect_equal ACTUAL EXPECTED
    [ "$1" = "$2" ] || { echo "got \"$1\", expected \"$2\""; return 1; }
  }
  check "Package: $PACKAGE" expect_equal "$(field Package)" "$PACKAGE"
  check "Version: $VERSION" expect_equal "$(field Version)" "$VERSION"
  check "Maintainer: $MAINTAINER" expect_equal "$(field Maintainer)" "$MAINTAINER"
  check "Architecture is the machine's" expect_equal "$(field Architecture)" "$(dpkg --print-architecture)"
  check "a description" test -n "$(field Description)"

  # ---- the files

  expected_files() {
    printf '%s\n' \
      "usr/bin/$PACKAGE" \
      "usr/bin/$PACKAGE-check" \
      "usr/share/applications/$APP_ID.desktop" \
      "usr/share/metainfo/$APP_ID.metainfo.xml" \
      "usr/share/icons/hicolor/32x32/apps/$APP_ID.png" \
      "usr/share/icons/hicolor/128x128/apps/$APP_ID.png" \
      "usr/share/icons/hicolor/256x256/apps/$APP_ID.png" \
      "usr/share/doc/$PACKAGE/copyright" \
      "usr/share/doc/$PACKAGE/dashboards.md" \
      "usr/share/doc/$PACKAGE/mirvolt-theme.js" | sort
  }
  check "exactly the expected files" \
    diff -u <(expected_files) <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
  for program in "$PACKAGE" "$PACKAGE-check"; do
    check "usr/bin/$program is an executable ELF file" \
      sh -c 'test -x "$1" && file -b "$1" | grep -q "^ELF .* executable"' sh "$root/usr/bin/$program"
  done

  # Every library the binaries link must come from a package named in Depends.
  libraries_are_dependencies() {
    local depends lib path owner missing=()
    depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')
    while read -r lib; do
      path=$(ldconfig -p | awk -v lib="$lib" '$1 == lib { print $NF; exit }')
      [ -n "$path" ] || { missing+=("$lib (not on this machine)"); continue; }
      owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null ||
              dpkg -S "/usr$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null)
      owner=${owner%%:*}
      grep -qxF "$owner" <<<"$depends" || missing+=("$lib from ${owner:-no package}")
    done < <(readelf -d "$root/usr/bin/$PACKAGE" "$root/usr/bin/$PACKAGE-check" |
             sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
    [ ${#missing[@]} -eq 0 ] || { echo "Depends: $(field Depends)"; printf 'not in Depends: %s\n' "${missing[@]}"; return 1; }
  }
  check "Depends names the package of every linked library" libraries_are_dependencies
  for pkg in libgtk-3-0 libwebkit2gtk-4.1-0 libbrotli1; do
    check "Depends: $pkg" sh -c 'dpkg-deb --field "$1" Depends | tr "," "\n" | grep -q "^ *$2\( \|$\)"' sh "$deb" "$pkg"
  done

  # ---- desktop entry

  desktop="$root/usr/share/applications/$APP_ID.desktop"
  check "desktop entry is valid (desktop-file-validate)" desktop-file-validate "$desktop"
  check "desktop entry: Name=$PRODUCT" expect_equal "$(entry_key Name)" "$PRODUCT"
  check "desktop entry: Icon=$APP_ID" expect_equal "$(entry_key Icon)" "$APP_ID"
  check "desktop entry: StartupWMClass=$APP_ID" expect_equal "$(entry_key StartupWMClass)" "$APP_ID"
  exec_name=$(entry_key Exec | cut -d' ' -f1)
  check "desktop entry: Exec names the packaged binary" test -x "$root/usr/bin/$exec_name"

  # ---- metainfo

  metainfo="$root/usr/share/metainfo/$APP_ID.metainfo.xml"
  check "metainfo is valid (appstreamcli validate)" appstreamcli validate --no-net "$metainfo"
  xml_text() { sed -n "s|.*<$1[^>]*>\([^<]*\)</$1>.*|\1|p" "$metainfo" | head -1; }
  check "metainfo: id $APP_ID" expect_equal "$(xml_text id)" "$APP_ID"
  check "metainfo: launchable is the desktop entry" expect_equal "$(xml_text launchable)" "$APP_ID.desktop"
  check "metainfo: provides the binary" expect_equal "$(xml_text binary)" "$exec_name"
  check "metainfo: a release of the package's version" \
    grep -q "<release version=\"$(field Version)\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" "$metainfo"
  check "metainfo: licences" sh -c 'grep -q "<metadata_license>" "$1" && grep -q "<project_license>" "$1"' sh "$metainfo"

  # ---- icons: the folder's size, 8-bit RGBA PNG, and the bundle's own file for that size

  for pair in 32x32:32x32.png 128x128:128x128.png 256x256:128x128@2x.png; do
    size=${pair%%:*} source=${pair#*:}
    icon="$root/usr/share/icons/hicolor/$size/apps/$(entry_key Icon).png"
    check "icon $size: PNG $size, 8-bit RGBA" \
      expect_equal "$(identify -format '%m %wx%h %z %[channels]' "$icon" 2>&1)" "PNG $size 8 srgba"
    if [ -z "$ICON" ]; then
      check "icon $size: is icons/$source" cmp "$icon" "$repo/icons/$source"
    else
      check "icon $size: is the product's icon, scaled" looks_like "$icon" "$ICON" "$size"
    fi
  done

  # ---- the extracted binary under the end-to-end harness

  check "the packaged binary runs: window, class, icon, About, exit 0 (tests/e2e/package.test.mjs)" \
    env MIRVOLT_PACKAGE_ROOT="$root" MIRVOLT_PACKAGE_ID="$APP_ID" MIRVOLT_PACKAGE_PRODUCT="$PRODUCT" \
    MIRVOLT_PACKAGE_PATH="$FRAME_PATH" MIRVOLT_PACKAGE_BESIDE="$BESIDE" \
    node --test "$repo/tests/e2e/package.test.mjs"
}

mirvolt_package() {
  APP_ID=co.mirvolt.app PACKAGE=mirvolt VERSION=1.0.0 PRODUCT=Mirvolt MAINTAINER="Mirvolt Team"
  ICON="" FRAME_PATH=/ BESIDE=""
}

mirvolt_package
if [ $# -gt 0 ]; then
  deb=$(realpath "$1")
  [ -f "$deb" ] || { echo "check-package: no package at $deb" >&2; exit 1; }
  check_package "$deb" "$top/mirvolt"
else
  deb=$("$repo/scripts/package") || { echo "check-package: scripts/package failed" >&2; exit 1; }
  check_package "$deb" "$top/mirvolt"
  # The branded package, checked the same way against its own values.
  brand_deb=$("$repo/scripts/package" "${BRAND[@]}") ||
    { echo "check-package: scripts/package ${BRAND[*]} failed" >&2; exit 1; }
  APP_ID=com.example.ops PACKAGE=example-ops VERSION=2.1.0 PRODUCT="Example Ops"
  MAINTAINER="Example Ops Team" ICON=$BRAND_ICON FRAME_PATH=/console/ BESIDE=$top/mirvolt
  check_package "$brand_deb" "$top/example-ops"
  check "desktop entry: Comment is the description" \
    expect_equal "$(entry_key Comment)" "Operations dashboard of the example team"
  check "metainfo: the summary is the description" \
    grep -q "<summary>Operations dashboard of the example team</summary>" \
    "$root/usr/share/metainfo/$APP_ID.metainfo.xml"
  check "the branded check names itself and the product in its help" \
    sh -c '"$1" --help | grep -qx "Usage: example-ops-check \[--json\] \[--timeout SECONDS\] ORIGIN" &&
           "$1" --help | grep -q "as Example Ops is built with it"' sh "$root/usr/bin/example-ops-check"
  check "the branded files share no path with Mirvolt's" \
    bash -c '! comm -12 <(cd "$1" && find . -type f | sort) <(cd "$2" && find . -type f | sort) | grep .' \
    bash "$top/mirvolt" "$top/example-ops"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
