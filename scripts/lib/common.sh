# Shared by scripts/run, scripts/test and scripts/package: where things are, and installing the
# Debian packages that are missing (with sudo when not root). Source it; it defines functions only.

MIRVOLT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# What building needs.
MIRVOLT_BUILD_PACKAGES=(build-essential cmake pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev
  libbrotli-dev nlohmann-json3-dev libglib2.0-dev openssl ca-certificates)
# What running the sample dashboard and the program needs beyond that.
MIRVOLT_RUN_PACKAGES=(glib-networking dbus dbus-x11 at-spi2-core)
# What the test layers need: the unit tests, an X session, a browser, a fuzzer, packaging.
MIRVOLT_TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb openbox xsettingsd xdotool x11-utils
  wmctrl imagemagick xclip chromium clang libclang-rt-14-dev desktop-file-utils appstream
  dpkg-dev file fonts-dejavu-core util-linux iproute2 libglib2.0-bin libgnustep-gui-dev gnustep-make
  python3 clang-format)

say() { printf '%s\n' "mirvolt: $*"; }
die() { printf '%s\n' "mirvolt: $*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else die "installing packages needs root: run as root or install sudo"
  fi
}

# ensure_packages PKG...: installs those that are not installed yet.
ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

# ensure_node: node and npm, from Debian when the machine has neither.
ensure_node() {
  if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then return 0; fi
  ensure_packages nodejs npm
}

# build_jobs: parallel jobs for the build, at most the cores there are.
build_jobs() { nproc 2>/dev/null || echo 2; }
