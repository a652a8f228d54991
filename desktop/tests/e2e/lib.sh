# Helpers of the desktop end-to-end tests. Sourced, not run.

failures=0
# check "what" command...: runs the command and counts a failure.
check() {
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

# Starts Xvfb on a free display between $1 and $2 and exports DISPLAY; sets XVFB_PID.
start_xvfb() {
  local display="" n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
  done
  [ -n "$display" ] || { echo "FAIL no free X display"; return 1; }
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  export DISPLAY="$display"
}

# run_session <session script> <first display> <last display>: runs the script (beside this file)
# in a session bus under its own Xvfb with ROOT and OUT; answers its number of failures.
run_session() {
  rm -rf "$OUT" && mkdir -p "$OUT"
  start_xvfb "$2" "$3" || return 1
  trap 'kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null' EXIT
  dbus-run-session -- bash "$HERE/$1" "$ROOT" "$OUT" "$HERE" 2> >(grep -v '^dbus-daemon\|SpiRegistry' >&2)
}

# Inside the session bus: a window manager, a bus monitor and the notification daemon.
SESSION_PIDS=()
start_desktop_session() {
  openbox >"$OUT/openbox.log" 2>&1 & SESSION_PIDS+=($!)
  dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" >"$OUT/notify-bus.log" 2>&1 & SESSION_PIDS+=($!)
  dunst >"$OUT/dunst.log" 2>&1 & SESSION_PIDS+=($!)
  # Wait for dunst to own the name (asking dunstctl would start a second one through activation).
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true && break
    sleep 0.1
  done
}
stop_desktop_session() { for p in "${SESSION_PIDS[@]}"; do kill "$p" 2>/dev/null; done; wait "${SESSION_PIDS[@]}" 2>/dev/null; }

# wait_event <log> <event> [seconds]: waits for the probe's line with that event and prints it.
wait_event() {
  local file="$1" event="$2" limit="${3:-30}" i
  for i in $(seq $((limit * 10))); do
    grep -m1 "\"event\":\"$event\"" "$file" 2>/dev/null && return 0
    grep -m1 '"event":"probe-error"' "$file" 2>/dev/null >&2 && return 1
    sleep 0.1
  done
  return 1
}

# The visible window titled "Quandel" (waits up to 5 s).
find_window() {
  local window=""
  for _ in $(seq 50); do
    window=$(xdotool search --onlyvisible --name '^Quandel$' 2>/dev/null | head -1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  return 1
}

# Closes the window as a person does (Alt+F4 through the window manager); sets `status` to the
# exit status of the `desktop` process started by the session.
close_window() {
  xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4 2>/dev/null
  for _ in $(seq 300); do kill -0 "$desktop" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$desktop" 2>/dev/null; then
    pkill -P "$desktop"; kill "$desktop"; wait "$desktop" 2>/dev/null; status="still running"
  else
    wait "$desktop"; status=$?
  fi
}

is_minimised() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
