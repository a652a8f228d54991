#!/usr/bin/env bash
# End to end through `./quandel desktop` as a new user starts it: the host signs in against the
# local server it started, keeps session and design across a reload and a restart, and a desktop
# notification brings the window back. Xvfb, a session bus, openbox and dunst.
#   app_run.sh <repository root> <output directory>
set -uo pipefail
ROOT="$1"; OUT="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"
run_session app_session.sh 141 190
status=$?
echo "desktop app end-to-end: $status failure(s); screenshots in $OUT"
[ "$status" -eq 0 ]
