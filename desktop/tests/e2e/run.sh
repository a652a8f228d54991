#!/usr/bin/env bash
# End-to-end test of the desktop host: Xvfb, a session bus, a window manager and dunst.
#   run.sh <quandel-desktop binary> <output directory>
set -uo pipefail
HOST="$1"
OUT="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$OUT" && mkdir -p "$OUT"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"  # WebKit and GTK keep their caches to the end
export XDG_DATA_HOME="$OUT/data" XDG_CACHE_HOME="$OUT/cache" XDG_CONFIG_HOME="$OUT/config"
source "$HERE/lib.sh"

# 1. Without a display the host ends with 101 and says why, also in its log file.
env -u DISPLAY -u WAYLAND_DISPLAY "$HOST" >"$OUT/nodisplay.out" 2>"$OUT/nodisplay.err"
status=$?
check "no display: exit status 101 (got $status)" test "$status" -eq 101
check "no display: start-up message on stderr" grep -q '^Quandel konnte nicht gestartet werden: ' "$OUT/nodisplay.err"
check "no display: message in the log file" grep -q 'Quandel konnte nicht gestartet werden: ' "$XDG_DATA_HOME/de.quandel.desktop/quandel.log"

# 2. A free display for Xvfb.
start_xvfb 91 140 || exit 1
trap 'kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null' EXIT

# 3. The rest inside one session bus.
dbus-run-session -- bash "$HERE/session.sh" "$HOST" "$OUT" "$HERE"
session=$?
[ "$session" -eq 0 ] || failures=$((failures + session))

echo "desktop end-to-end: $failures failure(s); screenshot in $OUT/window.png"
[ "$failures" -eq 0 ]
