#!/bin/sh
# The worked example of the line breaker through `pelkoctl segment en`: exactly two cues.
set -eu
pelkoctl="$1"
fixtures="$2"
actual=$("$pelkoctl" segment en < "$fixtures/worked-example.json" | python3 -c '
import json, sys
cues = json.load(sys.stdin)
print(json.dumps([{k: (round(v, 6) if isinstance(v, float) else v) for k, v in c.items()} for c in cues], sort_keys=True))')
expected=$(python3 -c 'import json, sys; print(json.dumps(json.load(open(sys.argv[1])), sort_keys=True))' "$fixtures/worked-example.cues.json")
if [ "$actual" != "$expected" ]; then
  echo "got:      $actual"
  echo "expected: $expected"
  exit 1
fi
