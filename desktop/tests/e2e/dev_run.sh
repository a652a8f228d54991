#!/usr/bin/env bash
# End to end through `./quandel desktop --dev`: the host's development build loads the web app
# from Vite's development server, bridges that origin, and the app reaches the local server
# through Vite. Xvfb, a session bus, openbox and dunst; free ports for Vite and the server.
#   dev_run.sh <repository root> <output directory>
set -uo pipefail
ROOT="$1"; OUT="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$OUT" && mkdir -p "$OUT"
source "$HERE/lib.sh"
start_xvfb 191 240 || exit 1
trap 'kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null' EXIT
dbus-run-session -- bash "$HERE/dev_session.sh" "$ROOT" "$OUT" "$HERE" 2> >(grep -v '^dbus-daemon\|SpiRegistry' >&2)
status=$?
echo "desktop development build end-to-end: $status failure(s); screenshot in $OUT/dev-window.png"
[ "$status" -eq 0 ]
