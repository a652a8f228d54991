#!/usr/bin/env bash
# Runs inside dbus-run-session under Xvfb (see run.sh).
set -uo pipefail
HOST="$1"; OUT="$2"; HERE="$3"
failures=0
check() {
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT

# Waits until the probe log has a line for the event; prints it.
wait_event() {
  local event="$1" limit="${2:-30}" i
  for i in $(seq $((limit * 10))); do
    grep -m1 "\"event\":\"$event\"" "$OUT/probe.log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

openbox >"$OUT/openbox.log" 2>&1 & pids+=($!)
dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" >"$OUT/notify-bus.log" 2>&1 & pids+=($!)
dunst >"$OUT/dunst.log" 2>&1 & pids+=($!)
# Wait for dunst to own the name (asking dunstctl would start a second one through activation).
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true && break
  sleep 0.1
done

start_host() {
  : >"$OUT/probe.log"
  QUANDEL_DESKTOP_TEST_SCRIPT="$HERE/probe.js" QUANDEL_DESKTOP_TEST_LOG="$OUT/probe.log" \
    "$HOST" >>"$OUT/host.out" 2>>"$OUT/host.err" &
  host=$!
}
stop_host() { kill "$host" 2>/dev/null; wait "$host" 2>/dev/null; }

started=$(date +%s%N)
start_host
ready="$(wait_event ready 60)"
check "page loads from the table and reports ready through the bridge" test -n "$ready"
echo "     ready after $(( ($(date +%s%N) - started) / 1000000 )) ms: $ready"
# The probe minimises the window 3 s after ready: find it and take the screenshot first.
window=""
for _ in $(seq 20); do
  window=$(xdotool search --onlyvisible --name '^Quandel$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
import -window root "$OUT/window.png" 2>/dev/null
check "window \"Quandel\" shown" test -n "$window"
has() { grep -qF "$1" <<<"$ready"; }
check "the app mounted its first screen" has '"appMounted":true'
check "page address on the private origin" has '"href":"app://main/'
check "Notification.permission settled to granted" has '"permission":"granted"'
check "assigning Notification.permission throws" has '"readonly":"Readonly property"'
check "command outside the permission table refused" has 'ist in Quandel nicht erlaubt'
check "public bridge object present" has '"publicBridge":true'
check "default server address exposed" has '"server":"http://localhost:8080"'
check "missing /assets file is a 404" has '"missingAssetStatus":404'

check "notification sent and window minimised" test -n "$(wait_event notified 20)"
sleep 0.5
check "notification reached the daemon" grep -q 'Quandel-Test' "$OUT/notify-bus.log"
check "dunst shows it" test "$(dunstctl count displayed)" -ge 1
check "window is minimised" grep -q '_NET_WM_STATE_HIDDEN' <<<"$(xprop -id "$window" _NET_WM_STATE)"

# Activate through the daemon: dunst invokes the notification's default action.
dunstctl action 0
action="$(wait_event action 10)"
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
again="$(wait_event ready 40)"
check "local storage kept across restarts" grep -qF '"visits":1' <<<"$again"
stop_host

exit "$failures"
