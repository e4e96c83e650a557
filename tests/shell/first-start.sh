#!/bin/sh
# A first start of a build that is not installed, in a fresh home, makes it the desktop's
# handler of pelko: addresses with an entry that starts this very build.
set -eu
pelko="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
root=$(mktemp -d)
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
export XDG_DATA_DIRS="$root/system"  # no installed entry anywhere
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" "$XDG_DATA_DIRS"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
log="$root/pelko.log"
"$pelko" >"$log" 2>&1 &
first=$!
cleanup() {
  kill "$first" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$first" 2>/dev/null || true
  wait "$first" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
socket="$XDG_RUNTIME_DIR/pelko-$(id -u).socket"
for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { echo "pelko did not start"; cat "$log"; exit 1; }
# The entry is written once the first window has been drawn, a moment after the socket.
for _ in $(seq 200); do
  handler=$(xdg-mime query default x-scheme-handler/pelko)
  [ "$handler" = "pelko.desktop" ] && break
  sleep 0.1
done
[ "$handler" = "pelko.desktop" ] || { echo "handler is '$handler'"; exit 1; }
grep -qxF "Exec=\"$pelko\" %U" "$XDG_DATA_HOME/applications/pelko.desktop" || {
  echo "the entry does not start $pelko"; cat "$XDG_DATA_HOME/applications/pelko.desktop"; exit 1; }
icon=$(sed -n 's/^Icon=//p' "$XDG_DATA_HOME/applications/pelko.desktop")
[ -s "$icon" ] || { echo "no icon at '$icon'"; exit 1; }
desktop-file-validate "$XDG_DATA_HOME/applications/pelko.desktop"
