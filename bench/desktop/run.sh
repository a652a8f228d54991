#!/usr/bin/env bash
# Desktop benchmark: the host against a bare WebKitGTK browser (surf) under Xvfb.
#   run.sh <release desktop build dir> <web dist>
set -uo pipefail
BUILD="$1"; DIST="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
xvfb=""
OUT="$(mktemp -d /tmp/quandel-desktop-bench.XXXXXX)"
trap '[ -n "$xvfb" ] && { kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; }; rm -rf "$OUT"' EXIT

echo "== asset table throughput (decompressing every entry through the asset server)"
"$BUILD/quandel-desktop-asset-bench" 2 || exit 1

display=""
for n in $(seq 141 190); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"
dbus-run-session -- python3 "$HERE/startup_memory.py" "$BUILD/quandel-desktop" "$DIST" "$OUT" 2> >(grep -v dbus-daemon >&2)
