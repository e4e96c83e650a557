#!/bin/sh
# pelkoctl settings dump shows the defaults, drops unlisted speeds, and url parse decides.
set -eu
ctl="$1"
id=6F1C2B9E-3D4A-4E5F-8A7B-0C1D2E3F4A5B
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export HOME="$root" XDG_CONFIG_HOME="$root/config"
dump=$("$ctl" settings dump)
echo "$dump" | grep -q '"whisperModelID" : "large-v3-turbo-q5_0"'
echo "$dump" | grep -q '"secondarySubtitleLanguage" : "original"'
mkdir -p "$XDG_CONFIG_HOME/Pelko"
echo '{"playbackSpeed": 1.1}' > "$XDG_CONFIG_HOME/Pelko/settings.json"
"$ctl" settings dump | grep -q '"playbackSpeed" : 1,'
"$ctl" settings set exportEncoder '"x264"'
"$ctl" settings dump | grep -q '"exportEncoder" : "x264"'
if "$ctl" settings set exportEncoder '"X264"' 2>/dev/null; then exit 1; fi
"$ctl" url parse "PELKO://open?id=$id" | grep -q '"action" : "openFilm"'
"$ctl" url parse "pelko://OPEN?id=$id" | grep -q '"action" : "none"'
[ "$("$ctl" providers | grep -c '"id" :')" -eq 19 ]
