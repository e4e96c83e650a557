#!/bin/sh
# A running pelko receives the pelko: URL of a second launch, which hands it over and returns 0
# promptly (the bound only catches a second instance that stays; the machine may be loaded).
set -eu
pelko="$1"
id=6F1C2B9E-3D4A-4E5F-8A7B-0C1D2E3F4A5B
root=$(mktemp -d)
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
log="$root/first-instance.log"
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
# The first instance is ready once its socket exists.
socket="$XDG_RUNTIME_DIR/pelko-$(id -u).socket"
for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { echo "first instance did not start"; cat "$log"; exit 1; }
start=$(date +%s%N)
"$pelko" "pelko://open?id=$id"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$elapsed" -lt 10000 ] || { echo "second launch took ${elapsed} ms"; exit 1; }
for _ in $(seq 50); do grep -q "received pelko://open?id=$id (accepted)" "$log" && exit 0; sleep 0.1; done
echo "the running instance did not receive the URL"; cat "$log"; exit 1
