#!/bin/sh
# Runs one command on an X display of its own: starts Xvfb on a free display number (Xvfb picks
# it and reports it once it accepts clients), runs the command with DISPLAY set, and stops that
# Xvfb by its process id, whatever the command's outcome. The command's exit status is kept.
set -u
[ "$#" -ge 1 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/mirvolt-xvfb.XXXXXX") || exit 1
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkfifo "$dir/displayfd" || exit 1
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/displayfd" 2>"$dir/xvfb.log" &
xvfb_pid=$!
# Blocks until Xvfb writes its display number (or exits, which ends the read empty).
read -r display <"$dir/displayfd" || display=
if [ -z "$display" ]; then
  echo "$0: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi

# Nothing of the caller's desktop: this display only, a private home for caches and settings.
mkdir -p "$dir/home" "$dir/runtime" && chmod 700 "$dir/runtime"
env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u XAUTHORITY -u GTK_THEME \
  DISPLAY=":$display" HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
  XDG_CACHE_HOME="$dir/home/.cache" XDG_DATA_HOME="$dir/home/.local/share" \
  XDG_RUNTIME_DIR="$dir/runtime" NO_AT_BRIDGE=1 GDK_BACKEND=x11 \
  "$@"
