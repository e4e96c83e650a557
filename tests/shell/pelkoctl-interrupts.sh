#!/bin/sh
# SIGINT or SIGTERM while pelkoctl downloads, fetches with yt-dlp, extracts audio or renders:
# each run ends with status 130 and the line `pipeline download` prints for a cancelled job,
# never with an abort.
# Usage: pelkoctl-interrupts.sh PELKOCTL
set -eu
pelkoctl=$1
command -v ffmpeg >/dev/null && command -v python3 >/dev/null || { echo "ffmpeg and python3 are needed"; exit 0; }

work=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR" "$work/out"

ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=30 -f lavfi -i sine=duration=30 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest -movflags +faststart "$work/clip.mp4"

# A site that sends the clip slowly, so that every run is still working when the signal comes.
cat > "$work/server.py" <<'EOF'
import sys, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
video = open(sys.argv[1], 'rb').read()
class Handler(BaseHTTPRequestHandler):
    def do_HEAD(self):
        self.send_response(200)
        self.send_header('Content-Type', 'video/mp4')
        self.send_header('Content-Length', str(len(video)))
        self.end_headers()
    def do_GET(self):
        self.do_HEAD()
        try:
            for start in range(0, len(video), 4096):
                self.wfile.write(video[start:start + 4096])
                self.wfile.flush()
                time.sleep(0.2)
        except OSError:
            pass
    def log_message(self, *args):
        pass
server = ThreadingHTTPServer(('127.0.0.1', 0), Handler)
open(sys.argv[2], 'w').write(str(server.server_address[1]))
server.serve_forever()
EOF
python3 "$work/server.py" "$work/clip.mp4" "$work/port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
site="http://127.0.0.1:$(cat "$work/port")"

cat > "$work/request.json" <<EOF
{"source": "$work/clip.mp4", "output": "$work/out/render.mp4", "quality": "p1080", "encoder": "x264", "subtitles": "none"}
EOF

fail() { echo "FAILED: $*"; exit 1; }
# interrupt SIGNAL NAME COMMAND…: runs the command, waits for its first line of progress (it is at
# work then: on standard output, or on standard error for extract-audio), sends the signal and
# checks how it ended.
interrupt() {
    signal=$1 name=$2
    shift 2
    "$pelkoctl" "$@" > "$work/$name.out" 2> "$work/$name.err" &
    run=$!
    working() { [ -s "$work/$name.out" ] || grep -q '^progress' "$work/$name.err"; }
    for _ in $(seq 300); do working && break; sleep 0.05; done
    working || fail "$name: no progress before the signal: $(cat "$work/$name.err")"
    kill "-$signal" "$run"
    status=0; wait "$run" || status=$?
    [ "$status" = 130 ] || fail "$name: SIG$signal ended with $status: $(tail -n 3 "$work/$name.err")"
    [ "$(tail -n 1 "$work/$name.out")" = '{"result":"cancelled"}' ] || fail "$name: last line $(tail -n 1 "$work/$name.out")"
    ! grep -q "terminate called" "$work/$name.err" || fail "$name: aborted"
    ! pgrep -f "$work/out" >/dev/null || fail "$name: a child process is left"
}

interrupt INT download download "$site/clip.mp4" "$work/out/download.mp4"
interrupt TERM download-term download "$site/clip.mp4" "$work/out/download-term.mp4"
interrupt INT extract-audio extract-audio "$site/clip.mp4" "$work/out/audio.f32" --duration 30
interrupt TERM extract-audio-term extract-audio "$site/clip.mp4" "$work/out/audio-term.f32" --duration 30
interrupt INT render render --request "$work/request.json"
interrupt TERM render-term render --request "$work/request.json"
if command -v yt-dlp >/dev/null; then
    interrupt INT ytdlp ytdlp download "$site/clip.mp4" "$work/out/ytdlp"
    interrupt TERM ytdlp-term ytdlp download "$site/clip.mp4" "$work/out/ytdlp-term"
fi
echo "interrupts checked"
