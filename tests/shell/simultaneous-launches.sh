#!/bin/sh
# Launches made at the same moment give one running instance: the others hand their links over
# to it and end with 0.
set -eu
pelko="$1"
count=${2:-6}
root=$(mktemp -d)
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
for i in $(seq "$count"); do
  "$pelko" "pelko://open?id=00000000-0000-0000-0000-00000000000$i" >"$root/launch-$i.log" 2>&1 &
  pids="$pids $!"
done
# All but one end once they have handed over; the one left is the instance.
alive=$count
for _ in $(seq 300); do
  alive=0
  for pid in $pids; do kill -0 "$pid" 2>/dev/null && alive=$((alive + 1)); done
  [ "$alive" -le 1 ] && break
  sleep 0.1
done
[ "$alive" -eq 1 ] || { echo "$alive instances run after $count launches at once"; cat "$root"/launch-*.log; exit 1; }
for pid in $pids; do
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0; wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { echo "a launch that handed over ended with $status"; cat "$root"/launch-*.log; exit 1; }
  fi
done
