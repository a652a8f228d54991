#!/usr/bin/env bash
# Runs inside dbus-run-session under Xvfb (see app_run.sh).
set -uo pipefail
ROOT="$1"; OUT="$2"; HERE="$3"
source "$HERE/lib.sh"
start_desktop_session
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; }
  stop_desktop_session
}
trap cleanup EXIT

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export XDG_DATA_HOME="$OUT/data" XDG_CACHE_HOME="$OUT/cache" XDG_CONFIG_HOME="$OUT/config"
# A free loopback port for the server, its data in the output directory, the debug tree (its host
# accepts the test's driver script).
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
export QUANDEL_DESKTOP_SERVER="http://127.0.0.1:$port" QUANDEL_DATA_DIR="$OUT/server-data"
export QUANDEL_DESKTOP_PRESET=debug QUANDEL_DESKTOP_TEST_LOG="$OUT/probe.log"
server_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$port" && printf 'GET /api/health HTTP/1.0\r\n\r\n' >&3 &&
    head -1 <&3 | grep -q ' 200') 2>/dev/null
}

server_gone() { ! server_answers; }

# start_desktop <phase script> <log>: `./quandel desktop` with the driver and that phase.
start_desktop() {
  cat "$HERE/driver.js" "$HERE/$1" >"$OUT/$1"
  : >"$OUT/probe.log"
  QUANDEL_DESKTOP_TEST_SCRIPT="$OUT/$1" "$ROOT/quandel" desktop >"$OUT/$2" 2>&1 &
  desktop=$!
}
probe() { wait_event "$OUT/probe.log" "$@"; }
lacks() { ! grep -qF "$1" <<<"$2"; }
has() { grep -qF "$1" <<<"$2"; }

# 1. First start: no server runs, so `./quandel desktop` starts one; register, sign out and in,
#    switch to the dark design, close the window.
start_desktop signup.js first.log
login="$(probe login-page 300)"
check "the host shows the sign-in page from the started server's app" has '"path":"/login"' "$login"
registered="$(probe registered 60)"
check "registering the company lands on the home route" has '"path":"/","signedIn":true' "$registered"
window="$(find_window)"
import -window root "$OUT/1-registered.png" 2>/dev/null
signed="$(probe signed-in 60)"
check "signing out and in again lands on the home route" has '"title":"Famlo · Quandel"' "$signed"
dark="$(probe dark 30)"
check "dark design switched on" has '"theme":"dark"' "$dark"
import -window root "$OUT/2-dark.png" 2>/dev/null
check "the window class names the desktop entry" has '"de.quandel.desktop"' "$(xprop -id "$window" WM_CLASS)"
check "the window carries the application icon" has '_NET_WM_ICON(CARDINAL)' "$(xprop -id "$window" _NET_WM_ICON | head -c 200)"
close_window "$window"
check "closing the window ends ./quandel desktop with the host's status 0 (got $status)" test "$status" = 0
check "./quandel desktop started the server" grep -q 'Starte den lokalen Quandel-Server' "$OUT/first.log"
check "./quandel desktop stopped the server it started" server_gone
[ -z "$(probe probe-error 0)" ] || cat "$OUT/probe.log"

# 2. Second start against a server that already runs: session and design are kept across the
#    restart and a reload; a notification brings the minimised window back.
"$ROOT/build/debug/server/quandel-server" --bind 127.0.0.1 --port "$port" --data-dir "$QUANDEL_DATA_DIR" \
  >"$OUT/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 150); do server_answers && break; sleep 0.2; done
start_desktop resume.js second.log
resumed="$(probe resumed 300)"
check "after the restart still signed in on the home route" has '"path":"/","signedIn":true' "$resumed"
check "after the restart the dark design is applied before the app starts" has '"themeAtStart":"dark"' "$resumed"
reloaded="$(probe reloaded 60)"
check "after a reload still signed in and dark" has '"path":"/","signedIn":true,"theme":"dark"' "$reloaded"
window="$(find_window)"
sleep 1
import -window root "$OUT/3-restarted.png" 2>/dev/null
check "./quandel desktop used the running server" lacks 'Starte den lokalen Quandel-Server' "$(cat "$OUT/second.log")"
check "notification sent and window minimised" test -n "$(probe notified 30)"
sleep 0.5
check "notification reached the daemon" grep -q 'Frist läuft morgen ab' "$OUT/notify-bus.log"
check "window is minimised" is_minimised "$window"
dunstctl action 0
action="$(probe action 15)"
check "activating it delivers actionPerformed" has '"url":"/fristenbuch"' "$action"
sleep 0.5
check "the window is back" bash -c "! xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN"
check "the window has the focus" test "$(xdotool getactivewindow 2>/dev/null)" = "$window"
import -window root "$OUT/4-front.png" 2>/dev/null
close_window "$window"
check "second start ends with status 0 (got $status)" test "$status" = 0
[ -z "$(probe probe-error 0)" ] || cat "$OUT/probe.log"

# 3. The host's failure status comes through: no display, exit status 101.
env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/quandel" desktop >"$OUT/third.log" 2>&1
status=$?
check "without a display ./quandel desktop ends with the host's 101 (got $status)" test "$status" = 101
check "and says why" grep -q 'Quandel konnte nicht gestartet werden: ' "$OUT/third.log"
exit "$failures"
