#!/usr/bin/env bash
# End to end through `./quandel desktop --dev`: the host's development build loads the web app
# from Vite's development server, bridges that origin, and the app reaches the local server
# through Vite. Xvfb, a session bus, openbox and dunst; free ports for Vite and the server.
#   dev_run.sh <repository root> <output directory>
set -uo pipefail
ROOT="$1"; OUT="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/lib.sh"
run_session dev_session.sh 191 240
status=$?
echo "desktop development build end-to-end: $status failure(s); screenshot in $OUT/dev-window.png"
[ "$status" -eq 0 ]
