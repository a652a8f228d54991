#!/usr/bin/env bash
# Runs inside dbus-run-session under Xvfb (see run.sh).
set -uo pipefail
HOST="$1"; OUT="$2"; HERE="$3"
source "$HERE/lib.sh"
trap stop_desktop_session EXIT
start_desktop_session

start_host() {
  : >"$OUT/probe.log"
  QUANDEL_DESKTOP_TEST_SCRIPT="$HERE/probe.js" QUANDEL_DESKTOP_TEST_LOG="$OUT/probe.log" \
    "$HOST" >>"$OUT/host.out" 2>>"$OUT/host.err" &
  host=$!
}
stop_host() { kill "$host" 2>/dev/null; wait "$host" 2>/dev/null; }
wait_probe() { wait_event "$OUT/probe.log" "$@"; }

started=$(date +%s%N)
start_host
ready="$(wait_probe ready 60)"
check "page loads from the table and reports ready through the bridge" test -n "$ready"
echo "     ready after $(( ($(date +%s%N) - started) / 1000000 )) ms: $ready"
# The probe minimises the window 3 s after ready: find it and take the screenshot first.
window="$(find_window)"
import -window root "$OUT/window.png" 2>/dev/null
check "window \"Quandel\" shown" test -n "$window"
has() { grep -qF "$1" <<<"$ready"; }
lacks() { ! has "$1"; }
check "the app mounted its first screen" has '"appMounted":true'
check "page address on the private origin" has '"href":"app://main/'
check "Notification.permission settled to granted" has '"permission":"granted"'
check "assigning Notification.permission throws" has '"readonly":"Readonly property"'
check "command outside the permission table refused" has 'ist in Quandel nicht erlaubt'
check "public bridge object present" has '"publicBridge":true'
check "default server address exposed" has '"server":"http://localhost:8080"'
check "missing /assets file is a 404" has '"missingAssetStatus":404'
check "microphone granted to the app" has '"microphone":"ok:audio"'
check "camera granted to the app" has '"camera":"ok:video"'
check "Permissions API answers granted for the microphone" has '"microphoneState":"granted"'
check "Permissions API answers granted for the camera" has '"cameraState":"granted"'
check "device list carries labels" lacks '"labelledDevices":0'

check "MediaRecorder available for dictation" has '"recorder":"function"'
check "location refused" has '"location":"error:1"'

check "notification sent and window minimised" test -n "$(wait_probe notified 20)"
sleep 0.5
check "notification reached the daemon" grep -q 'Quandel-Test' "$OUT/notify-bus.log"
check "dunst shows it" test "$(dunstctl count displayed)" -ge 1
check "window is minimised" grep -q '_NET_WM_STATE_HIDDEN' <<<"$(xprop -id "$window" _NET_WM_STATE)"

# Activate through the daemon: dunst invokes the notification's default action.
dunstctl action 0
action="$(wait_probe action 10)"
check "actionPerformed delivered to the page" test -n "$action"
echo "     $action"
check "actionPerformed carries the notification" grep -q '"title":"Quandel-Test"' <<<"$action"
sleep 0.5
check "window restored" bash -c "! xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN"
check "window focused" test "$(xdotool getactivewindow 2>/dev/null)" = "$window"
import -window root "$OUT/restored.png" 2>/dev/null
stop_host

# Storage survives a restart (fixed profile directory, not an ephemeral one).
start_host
again="$(wait_probe ready 40)"
check "local storage kept across restarts" grep -qF '"visits":1' <<<"$again"
stop_host

exit "$failures"
