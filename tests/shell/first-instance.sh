# Sourced by the shell tests (with $pelko set): a fresh home under $root, then $pelko started in it as the first
# instance, stopped and the home removed when the test ends. Returns once the instance listens.
root=$(mktemp -d)
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
# With $no_installed_entry set, the desktop knows no installed entry of pelko anywhere.
if [ -n "${no_installed_entry:-}" ]; then
  export XDG_DATA_DIRS="$root/system"
  mkdir -p "$XDG_DATA_DIRS"
fi
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
log="$root/first-instance.log"
# A test may prepare the fresh home (before_start) and give the instance arguments ($launch_args).
if command -v before_start >/dev/null 2>&1; then before_start; fi
"$pelko" ${launch_args:-} >"$log" 2>&1 &
first=$!
cleanup() {
  kill "$first" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$first" 2>/dev/null || true
  wait "$first" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
# The instance is ready once its socket exists.
socket="$XDG_RUNTIME_DIR/pelko-$(id -u).socket"
for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { echo "pelko did not start"; cat "$log"; exit 1; }
