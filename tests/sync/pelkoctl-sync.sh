#!/bin/sh
# pelkoctl sync path and sync code print what a phone app must agree with.
set -eu
PELKOCTL=$1
check() {
  [ "$1" = "$2" ] || { echo "expected: $2"; echo "got:      $1"; exit 1; }
}
check "$("$PELKOCTL" sync path cover 00000000-0000-0000-0000-00000000abcd)" "/v1/items/00000000-0000-0000-0000-00000000ABCD/cover"
check "$("$PELKOCTL" sync path file 00000000-0000-0000-0000-00000000abcd 'a b/c.srt')" "/v1/items/00000000-0000-0000-0000-00000000ABCD/files/a%20b%2Fc.srt"
"$PELKOCTL" sync code FFFFFFFF00 | tr -d ' \n' | grep -q '"code":"7295"'
"$PELKOCTL" sync code 00000007 | grep -q '"shown" : "0 0 0 7"\|"shown": "0 0 0 7"\|"shown":"0 0 0 7"'
if "$PELKOCTL" sync code xyz 2>/dev/null; then echo "accepted a bad digest"; exit 1; fi
if "$PELKOCTL" sync path cover not-a-uuid 2>/dev/null; then echo "accepted a bad identifier"; exit 1; fi
echo ok
