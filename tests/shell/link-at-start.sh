#!/bin/sh
# A pelko://open?id= link that starts the program opens that film's player window: the link
# waits until the library has read its films.
set -eu
pelko="$1"
pelkoctl="$2"
before_start() {
  ffmpeg -v error -f lavfi -i testsrc2=size=160x120:rate=24:duration=2 -c:v libx264 -pix_fmt yuv420p "$root/clip.mp4"
  library=$("$pelkoctl" library create "$HOME/Films")
  id=$("$pelkoctl" library import "$library" "$root/clip.mp4" | cut -d' ' -f1)
  mkdir -p "$XDG_CONFIG_HOME/Pelko"
  printf '{"currentLibraryPath": "%s", "hasCompletedOnboarding": true}\n' "$library" >"$XDG_CONFIG_HOME/Pelko/settings.json"
  launch_args="pelko://open?id=$id"
}
. "$(dirname "$0")/first-instance.sh"
for _ in $(seq 100); do
  grep -q "opened the player of" "$log" && break
  grep -q "no film for" "$log" && break
  sleep 0.1
done
grep -qi "opened the player of $id" "$log" || { echo "the film's player did not open"; cat "$log"; exit 1; }
