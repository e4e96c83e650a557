#!/bin/sh
# The developer helper's blocker commands, end to end: pelkoctl-blocker.sh PELKOCTL
set -eu
pelkoctl="$1"
lists=/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist

# convert: the groups in their order, conditional blocks resolved, repeated lines once.
expected='{"genericHiding":[{"trigger":{"url-filter":".*"},"action":{"type":"css-display-none","selector":".ad"}}],"liftGenericHiding":[],"siteHiding":[],"liftHiding":[],"blocking":[],"allow":[],"allowPage":[],"popupBlocks":[{"trigger":{"url-filter":"^[^:]+://([^/]+\\.)?a\\.example[/:?&=]"},"action":{"type":"block"}}],"popupAllows":[]}'
actual=$(printf '##.ad\n##.ad\n||a.example^$popup\n!#if env_chromium\n||b.example^\n!#endif\n' | "$pelkoctl" blocker convert)
[ "$actual" = "$expected" ] || { echo "convert gave: $actual" >&2; exit 1; }

# compile: EasyList and EasyPrivacy give one named piece and pop-up rules.
out=$("$pelkoctl" blocker compile "$lists/easylist.txt" "$lists/easyprivacy.txt")
echo "$out" | grep -q '"identifier" : "blocker-[0-9a-f]\{16\}#0"' || { echo "compile gave: $out" >&2; exit 1; }
echo "$out" | grep -q '"blocks" : [1-9]' || { echo "compile gave: $out" >&2; exit 1; }

# A list that cannot be read is an error, not an empty compile.
if "$pelkoctl" blocker compile /nonexistent/list.txt 2>/dev/null; then
  echo "compile of a missing file succeeded" >&2
  exit 1
fi
