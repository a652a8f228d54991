#!/usr/bin/env bash
# End to end through `./quandel desktop` as a new user starts it: the host signs in against the
# local server it started, keeps session and design across a reload and a restart, and a desktop
# notification brings the window back. Xvfb, a session bus, openbox and dunst.
#   app_run.sh <repository root> <output directory>
set -uo pipefail
ROOT="$1"; OUT="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$OUT" && mkdir -p "$OUT"
source "$HERE/lib.sh"
start_xvfb 141 190 || exit 1
trap 'kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null' EXIT
dbus-run-session -- bash "$HERE/app_session.sh" "$ROOT" "$OUT" "$HERE" 2> >(grep -v '^dbus-daemon\|SpiRegistry' >&2)
status=$?
echo "desktop app end-to-end: $status failure(s); screenshots in $OUT"
[ "$status" -eq 0 ]
