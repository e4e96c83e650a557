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

# match: one line per request, decided by the lists named after --lists.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '||tracker.example^$third-party\n@@||tracker.example/ok^\n##.ad\n' > "$tmp/list.txt"
cat > "$tmp/requests.jsonl" <<'LINES'
{"url":"https://tracker.example/pixel.gif","sourceUrl":"https://news.example/","type":"image"}
{"url":"https://tracker.example/ok/pixel.gif","sourceUrl":"https://news.example/","type":"image"}
{"url":"https://tracker.example/pixel.gif","sourceUrl":"https://www.tracker.example/","type":"image"}
{"url":"https://news.example/app.js","sourceUrl":"https://news.example/","type":"script"}
LINES
actual=$("$pelkoctl" blocker match --lists "$tmp/list.txt" < "$tmp/requests.jsonl" | tr '\n' ' ')
[ "$actual" = "block allow allow allow " ] || { echo "match gave: $actual" >&2; exit 1; }

# A list that is no regular file is refused at once, with a sentence saying so.
mkfifo "$tmp/fifo.txt"
for command in match compile; do
  set +e
  if [ $command = match ]; then
    err=$(timeout 20 "$pelkoctl" blocker match --lists "$tmp/fifo.txt" < /dev/null 2>&1 >/dev/null)
  else
    err=$(timeout 20 "$pelkoctl" blocker compile "$tmp/fifo.txt" 2>&1 >/dev/null)
  fi
  status=$?
  set -e
  [ $status -eq 1 ] || { echo "$command of a FIFO exited $status" >&2; exit 1; }
  echo "$err" | grep -q "过滤列表不是普通文件，没有读取：$tmp/fifo.txt" || { echo "$command of a FIFO said: $err" >&2; exit 1; }
done

# bench: the JSON shape, every request counted.
out=$("$pelkoctl" blocker bench --lists "$tmp/list.txt" --requests "$tmp/requests.jsonl" | tr -d ' \n')
for key in load_ms median_us p99_us; do
  echo "$out" | grep -q "\"$key\":[0-9]" || { echo "bench gave: $out" >&2; exit 1; }
done
echo "$out" | grep -q '"blocked":1' && echo "$out" | grep -q '"requests":4' || { echo "bench gave: $out" >&2; exit 1; }
