#!/bin/sh
# pelkoctl feedback send: a report reaches a server named by PELKO_FEEDBACK_URL and prints
# {"ok":true}; without a server it prints the sender's Chinese text and fails.
set -eu
PELKOCTL=$1
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
cat > "$work/server.py" <<'PY'
import http.server, sys
class H(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers['Content-Length']))
        open(sys.argv[2], 'wb').write(self.path.encode() + b'\n' + body)
        self.send_response(201); self.send_header('Content-Length', '0'); self.end_headers()
    def log_message(self, *a): pass
s = http.server.HTTPServer(('127.0.0.1', 0), H)
open(sys.argv[1], 'w').write(str(s.server_address[1]))
s.handle_request()
PY
# The server names its port through a pipe: reading it waits until the server listens.
mkfifo "$work/port"
python3 "$work/server.py" "$work/port" "$work/request" &
server=$!
port=$(cat "$work/port")
out=$(PELKO_FEEDBACK_URL="http://127.0.0.1:$port/api/feedback" "$PELKOCTL" feedback send --message 'a&b=c+d#e%f')
[ "$out" = '{"ok":true}' ] || { echo "unexpected: $out"; exit 1; }
wait $server
head -1 "$work/request" | grep -qx '/api/feedback'
grep -q '"message":"a&b=c+d#e%f"' "$work/request"
grep -q '"source":"general"' "$work/request"
if out=$(env -u PELKO_FEEDBACK_URL PELKO_TESTING=1 "$PELKOCTL" feedback send --message hi 2>&1); then
  echo "sent without a server: $out"; exit 1
fi
echo "$out" | grep -q '没有配置反馈服务器'
echo ok
