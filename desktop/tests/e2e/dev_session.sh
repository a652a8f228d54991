#!/usr/bin/env bash
# Runs inside dbus-run-session under Xvfb (see dev_run.sh).
set -uo pipefail
ROOT="$1"; OUT="$2"; HERE="$3"
source "$HERE/lib.sh"
start_desktop_session
trap stop_desktop_session EXIT

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export XDG_DATA_HOME="$OUT/data" XDG_CACHE_HOME="$OUT/cache" XDG_CONFIG_HOME="$OUT/config"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
server_port="$(free_port)"
vite_port="$(free_port)"
export QUANDEL_DESKTOP_SERVER="http://127.0.0.1:$server_port" QUANDEL_DATA_DIR="$OUT/server-data"
export QUANDEL_DESKTOP_DEV_PORT="$vite_port" QUANDEL_DESKTOP_PRESET=debug
export QUANDEL_DESKTOP_TEST_SCRIPT="$HERE/dev_probe.js" QUANDEL_DESKTOP_TEST_LOG="$OUT/probe.log"
: >"$OUT/probe.log"
"$ROOT/quandel" desktop --dev >"$OUT/desktop.log" 2>&1 &
desktop=$!

ready="$(wait_event "$OUT/probe.log" ready 400)"
check "development page reports ready through the bridge" test -n "$ready"
echo "     $ready"
has() { grep -qF "$1" <<<"$ready"; }
dev="http://localhost:$vite_port"
check "page comes from Vite, not the asset table" has "\"href\":\"$dev/"
check "Vite's client is in the page (hot reload)" has '"viteClient":true'
check "the app mounted its first screen" has '"appMounted":true'
check "the boot indicator ended" has '"bootIndicatorGone":true'
check "Notification.permission settled through the bridge" has '"permission":"granted"'
check "command outside the permission table refused" has 'ist in Quandel nicht erlaubt'
check "the host leaves the server address to the page" has '"server":""'
check "the server answers through Vite's /api hand-over" has '"health":200'
check "the app's requests to the server stay on the development origin" has "\"apiOrigins\":[\"$dev\"]"
window="$(find_window)"
import -window root "$OUT/dev-window.png" 2>/dev/null
check "window \"Quandel\" shown" test -n "$window"

# Closing the window ends ./quandel desktop --dev with status 0 and stops Vite and the server.
close_window "$window"
check "closing the window ends it with status 0 (got $status)" test "$status" = 0
port_closed() { ! (exec 3<>"/dev/tcp/localhost/$1") 2>/dev/null; }
check "Vite stopped" port_closed "$vite_port"
check "the started server stopped" port_closed "$server_port"
exit "$failures"
