#!/bin/sh
# A running pelko receives the pelko: URL of a second launch, which hands it over and returns 0
# promptly (the bound only catches a second instance that stays; the machine may be loaded).
set -eu
pelko="$1"
id=6F1C2B9E-3D4A-4E5F-8A7B-0C1D2E3F4A5B
. "$(dirname "$0")/first-instance.sh"
start=$(date +%s%N)
"$pelko" "pelko://open?id=$id"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$elapsed" -lt 10000 ] || { echo "second launch took ${elapsed} ms"; exit 1; }
for _ in $(seq 50); do grep -q "received pelko://open?id=$id (accepted)" "$log" && exit 0; sleep 0.1; done
echo "the running instance did not receive the URL"; cat "$log"; exit 1
