#!/bin/sh
# The command line: --help and --version answer on the terminal without the interface (there is
# no display to start one on); an argument the program does not take is refused with a message;
# handed to the running instance by a second launch, a file is imported and opened, a web link
# goes where a pasted link goes and a link to a missing file is reported.
set -eu
pelko="$1"
pelkoctl="$2"
before_start() {
  ffmpeg -v error -f lavfi -i testsrc2=size=160x120:rate=24:duration=2 -c:v libx264 -pix_fmt yuv420p "$root/clip.mp4"
  library=$("$pelkoctl" library create "$HOME/Films")
  mkdir -p "$XDG_CONFIG_HOME/Pelko"
  printf '{"currentLibraryPath": "%s", "hasCompletedOnboarding": true}\n' "$library" >"$XDG_CONFIG_HOME/Pelko/settings.json"
}
. "$(dirname "$0")/first-instance.sh"
# Waits until the running instance's log has a line with the text.
wait_for_log() {
  for _ in $(seq 200); do grep -qF "$1" "$log" && return 0; sleep 0.1; done
  echo "the running instance did not log: $1"; cat "$log"; exit 1
}

for option in --help --version; do
  status=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$pelko" "$option" 2>&1) || status=$?
  [ "$status" -eq 0 ] || { echo "$option ended with $status: $out"; exit 1; }
  case "$option" in
    --help) echo "$out" | grep -q "用法：pelko" || { echo "--help printed: $out"; exit 1; } ;;
    --version) echo "$out" | grep -q "^Pelko [0-9]" || { echo "--version printed: $out"; exit 1; } ;;
  esac
done

# Without a display, as with one: the refusal in Chinese and status 2, the toolkit's own options
# (and their values) left to the toolkit.
for line in "--bogus" "-platform xcb --bogus" "-style Basic -reverse --bogus"; do
  status=0
  # shellcheck disable=SC2086
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$pelko" $line 2>&1) || status=$?
  [ "$status" -eq 2 ] || { echo "'$line' without a display ended with $status: $out"; exit 1; }
  echo "$out" | grep -qF "无法识别的选项“--bogus”" || { echo "'$line' without a display said: $out"; exit 1; }
done

status=0
out=$("$pelko" --fullscreen "$root/clip.mp4" 2>&1) || status=$?
[ "$status" -eq 2 ] || { echo "an unknown option ended with $status: $out"; exit 1; }
echo "$out" | grep -qF "无法识别的选项“--fullscreen”" || { echo "the refusal said: $out"; exit 1; }
! grep -qF "received" "$log" || { echo "a refused launch handed something over"; cat "$log"; exit 1; }

# A relative path, as a file manager's "open with" or a terminal gives it.
(cd "$root" && "$pelko" clip.mp4)
wait_for_log "received file://$root/clip.mp4 (accepted)"
wait_for_log "opened the player of"

"$pelko" "pelko://open?path=$root/missing.mp4"
wait_for_log "reported: 找不到文件“$root/missing.mp4”。"

"$pelko" "https://127.0.0.1:9/talk.mp4"
wait_for_log "sent on the web link https://127.0.0.1:9/talk.mp4"

# What a file is decides, not its name: a video named .dat is imported and opened; a picture
# named .mp4 and a named pipe are refused at once, each with its reason.
cp "$root/clip.mp4" "$root/clip.dat"
"$pelko" "$root/clip.dat"
wait_for_log "received file://$root/clip.dat (accepted)"
for _ in $(seq 200); do [ "$(grep -c "opened the player of" "$log")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c "opened the player of" "$log")" -ge 2 ] || { echo "clip.dat was not opened"; cat "$log"; exit 1; }
convert -size 64x64 xc:red "png:$root/fake.mp4"
"$pelko" "$root/fake.mp4"
wait_for_log "not imported: $root/fake.mp4 「fake.mp4」不是可以播放的视频或音频文件"
mkfifo "$root/pipe.mp4"
"$pelko" "$root/pipe.mp4"
wait_for_log "not imported: $root/pipe.mp4 「pipe.mp4」是命名管道，不是视频或音频文件，不能导入"
