#!/bin/sh
# Shell-level checks of the library subcommands: pelkoctl PATH as $1.
set -eu
pelkoctl="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_DATA_HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$("$pelkoctl" library create "$work/t/Films")" = "$work/t/Films.pelko" ] || fail "create path"
grep -q '"format" : 1' "$work/t/Films.pelko/library.json" || fail "manifest format"
grep -q '"createdAt"' "$work/t/Films.pelko/library.json" || fail "manifest date"
mkdir -p "$work/Plain"
"$pelkoctl" library list "$work/Plain" 2>"$work/err" && fail "plain folder opened"
grep -q '「Plain」不是 Pelko 资料库' "$work/err" || fail "not-a-library message"

ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=2 -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p "$work/wide.mp4"
ffmpeg -v error -y -i "$work/wide.mp4" -c copy -metadata:s:v:0 rotate=90 "$work/rotated.mp4"
"$pelkoctl" probe "$work/rotated.mp4" | tr -d ' \n' | grep -q '"height":1920,"width":1080' || fail "rotated probe"
ffmpeg -v error -y -f lavfi -i sine=duration=2 -f lavfi -i color=red:size=64x64:duration=1 -map 0 -map 1 \
  -c:v mjpeg -disposition:v attached_pic -frames:v 1 "$work/song.mp3"
"$pelkoctl" probe "$work/song.mp3" | grep -q width && fail "cover art probed as a picture"

out="$("$pelkoctl" library import "$work/t/Films.pelko" "$work/wide.mp4")"
folder="${out#* }"
[ -f "$folder/item.json" ] && [ -f "$folder/video.mp4" ] && [ -f "$folder/cover.jpg" ] || fail "copied film folder"
case "$(basename "$folder")" in "wide ["????????"]") ;; *) fail "folder name $folder" ;; esac
out="$("$pelkoctl" library import "$work/t/Films.pelko" "$work/wide.mp4" --link)"
linked="${out#* }"
grep -q '"linkedVideo" : ' "$linked/item.json" && [ ! -e "$linked/video.mp4" ] || fail "linked film"

cp -r "$folder" "$work/t/Films.pelko/wide copy"
[ "$("$pelkoctl" library list "$work/t/Films.pelko" | grep -c '"id"')" = 3 ] || fail "copied folder as a film"
[ "$(grep -h '"id"' "$folder/item.json" "$work/t/Films.pelko/wide copy/item.json" | sort -u | wc -l)" = 2 ] || fail "copy id"

# A named pipe is refused at once, with its reason, and leaves no film behind; so is a picture
# under a video's name. A video under another name is a video.
mkfifo "$work/pipe.mp4"
convert -size 64x64 xc:red "png:$work/fake.mp4"
cp "$work/wide.mp4" "$work/clip.dat"
films_before=$(ls "$work/t/Films.pelko" | wc -l)
status=0
timeout 20 "$pelkoctl" library import "$work/t/Films.pelko" "$work/pipe.mp4" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "a pipe imported with status $status"
grep -q '「pipe.mp4」是命名管道，不是视频或音频文件，不能导入' "$work/err" || fail "pipe reason: $(cat "$work/err")"
"$pelkoctl" library import "$work/t/Films.pelko" "$work/fake.mp4" 2>"$work/err" && fail "a picture imported"
grep -q '「fake.mp4」不是可以播放的视频或音频文件' "$work/err" || fail "picture reason: $(cat "$work/err")"
[ "$(ls "$work/t/Films.pelko" | wc -l)" = "$films_before" ] || fail "a refused file left a folder"
"$pelkoctl" library import "$work/t/Films.pelko" "$work/clip.dat" --link >/dev/null || fail "a video named .dat"
[ "$(ls "$work/t/Films.pelko" | wc -l)" = "$((films_before + 1))" ] || fail "clip.dat made no film"

id="${out%% *}"
"$pelkoctl" library remove "$work/t/Films.pelko" "$id"
[ ! -e "$linked" ] && [ -f "$XDG_DATA_HOME/Trash/files/$(basename "$linked")/item.json" ] || fail "trash"
[ -f "$work/wide.mp4" ] || fail "linked video removed"
echo ok
