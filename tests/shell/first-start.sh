#!/bin/sh
# A first start of a build that is not installed, in a fresh home, makes it the desktop's
# handler of pelko: addresses with an entry that starts this very build.
set -eu
pelko="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
no_installed_entry=1
. "$(dirname "$0")/first-instance.sh"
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
