#!/bin/sh
# The road of one download through `pelkoctl pipeline`, against loopback servers only:
# download + recognition + translation, the same with the translation server down, an
# interrupt during the download, a link that serves no media, and a render of a clip.
# Usage: pelkoctl-road-check.sh PELKOCTL CTRANSCRIBE_STANDIN
set -eu
pelkoctl=$1
standin=$2
command -v yt-dlp >/dev/null && command -v ffmpeg >/dev/null && command -v python3 >/dev/null || {
    echo "yt-dlp, ffmpeg and python3 are needed"; exit 0; }

work=$(mktemp -d)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$TMPDIR" "$XDG_DATA_HOME/Pelko/models" "$work/out"

ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i sine=duration=2 \
    -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$work/clip.mp4"

# The site (a direct MP4, and a slow one) and an OpenAI-compatible completion server.
cat > "$work/server.py" <<'EOF'
import json, os, sys, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
video = open(sys.argv[1], 'rb').read()
noise = os.urandom(200000)
class Handler(BaseHTTPRequestHandler):
    def headers_for_video(self):
        self.send_response(200)
        self.send_header('Content-Type', 'video/mp4')
        self.send_header('Content-Length', str(len(video)))
        self.end_headers()
    def do_HEAD(self):
        self.headers_for_video()
    def do_GET(self):
        if self.path == '/noise.mp4':
            self.send_response(200)
            self.send_header('Content-Type', 'video/mp4')
            self.send_header('Content-Length', str(len(noise)))
            self.end_headers()
            self.wfile.write(noise)
            return
        if self.path not in ('/clip.mp4', '/slow.mp4'):
            self.send_error(404)
            return
        self.headers_for_video()
        step = 1000 if self.path == '/slow.mp4' else len(video)
        try:
            for start in range(0, len(video), step):
                self.wfile.write(video[start:start + step])
                self.wfile.flush()
                if step < len(video):
                    time.sleep(0.3)
        except OSError:
            pass
    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers['Content-Length'])))
        prompt = body['messages'][-1]['content']
        lines = json.loads(prompt[prompt.index('{'):])['lines']
        content = json.dumps({'translations': [{'id': l['id'], 'text': '译：' + l['text']} for l in lines]})
        reply = json.dumps({'choices': [{'message': {'role': 'assistant', 'content': content}}]}).encode()
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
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

# The MOSS stand-in says one sentence; a model file of its format makes the model installed.
printf 'GGUF%060d' 0 > "$XDG_DATA_HOME/Pelko/models/MOSS-Transcribe-Diarize-Q5_K_M.gguf"
echo '{"status":0,"segments":[{"start_ms":500,"end_ms":1800,"text":"Hello there, this is a test of the speech engine.","speaker":1}]}' \
    > "$work/script.json"
export PELKO_CTRANSCRIBE_LIBRARY="$standin" PELKO_CTRANSCRIBE_SCRIPT="$work/script.json"

fail() { echo "FAILED: $*"; exit 1; }
field() { python3 -c "import json,sys; print(json.loads(sys.stdin.read().splitlines()[-1]).get('$1', ''))"; }
road() {
    "$pelkoctl" pipeline download "$site/clip.mp4" --library "$work/$1" --quality best --transcribe \
        --speech-model moss-q5_k_m --language en --translate zh-Hans --provider openai --base-url "$2" --model gpt-test
}

# 1. The whole road.
out=$(road Films "$site/v1" 2>/dev/null) || fail "road: $out"
folder=$(echo "$out" | field folder)
film=$(echo "$out" | field filmID)
for name in item.json video.mp4 cover.jpg video.en.srt video.zh-Hans.srt; do
    [ -f "$folder/$name" ] || fail "missing $name in $folder"
done
grep -q '"video.zh-Hans.srt"' "$folder/item.json" && grep -q '"video.en.srt"' "$folder/item.json" || fail "tracks not in item.json"

# 2. The translation server down (and nothing cached): failed, the film and its original kept.
rm -rf "$XDG_DATA_HOME/Pelko/kv"
out=$(road Down "http://127.0.0.1:9/v1" 2>/dev/null) && fail "a dead translation server succeeded"
[ "$(echo "$out" | field result)" = failed ] && [ "$(echo "$out" | field code)" = network ] || fail "down: $out"
folder=$(echo "$out" | field folder)
[ -f "$folder/video.mp4" ] && [ -f "$folder/video.en.srt" ] && [ ! -f "$folder/video.zh-Hans.srt" ] || fail "down: film not kept"

# 3. An interrupt during the download leaves no process and no film.
"$pelkoctl" pipeline download "$site/slow.mp4" --library "$work/Stopped" --quality best > "$work/stopped.log" 2>&1 &
run=$!
for _ in $(seq 100); do grep -q '"stage":"video".*"progress":0' "$work/stopped.log" && break; sleep 0.1; done
kill -INT "$run"
status=0; wait "$run" || status=$?
[ "$status" = 130 ] || fail "interrupt ended with $status"
pgrep -f "$work/Stopped" >/dev/null && fail "a process of the stopped run is left"
[ -z "$(find "$work/Stopped.pelko" -mindepth 1 -not -name library.json -not -name .partial)" ] || fail "a half-made film is left"

# 4. Random bytes behind ".mp4": a failure that says FFmpeg cannot read them, and no film.
out=$("$pelkoctl" pipeline download "$site/noise.mp4" --library "$work/Noise" --quality best 2>/dev/null) \
    && fail "random bytes became a film"
[ "$(echo "$out" | field result)" = failed ] || fail "noise: $out"
echo "$out" | field message | grep -q FFmpeg || fail "noise message: $out"
[ -z "$(find "$work/Noise.pelko" -mindepth 1 -not -name library.json -not -name .partial)" ] || fail "noise: a film is left"

# 5. A render of a clip of the first film.
cat > "$work/request.json" <<EOF
{"output": "$work/out/clip.mp4", "selection": {"primary": "original"}, "range": [0.4, 1.6],
 "quality": "p720", "encoder": "x264", "subtitles": "burnIn"}
EOF
"$pelkoctl" pipeline render "$film" --library "$work/Films" --request "$work/request.json" >/dev/null 2>&1 || fail "render"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/out/clip.mp4")
python3 -c "import sys; sys.exit(0 if abs(float('$duration') - 1.2) < 0.15 else 1)" || fail "render length $duration"
echo "road checked"
