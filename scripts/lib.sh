# Shared helpers for ./quandel and the subsystem scripts. Sourced, not run.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }
die() { printf 'quandel: %s\n' "$*" >&2; exit 1; }

APT_UPDATED=0
# Installs the Debian packages listed in scripts/deps/apt-<name>.txt that are missing.
ensure_apt() {
  local missing=() pkg list
  for list in "$@"; do
    [ -f "$ROOT/scripts/deps/apt-$list.txt" ] || continue
    while read -r pkg; do
      pkg="${pkg%%#*}"; pkg="$(echo "$pkg" | xargs)"
      [ -z "$pkg" ] && continue
      dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done < "$ROOT/scripts/deps/apt-$list.txt"
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "Installing Debian packages: ${missing[*]}"
  local sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if [ "$APT_UPDATED" = 0 ]; then $sudo apt-get update -qq; APT_UPDATED=1; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Installs the web app's npm packages from the lockfile when they are missing or stale.
ensure_npm() {
  local stamp="$ROOT/web/node_modules/.quandel-lock"
  if [ ! -f "$stamp" ] || ! cmp -s "$ROOT/web/package-lock.json" "$stamp"; then
    log "Installing npm packages"
    (cd "$ROOT/web" && npm ci --no-audit --no-fund --loglevel=error) || die "npm ci failed"
    cp "$ROOT/web/package-lock.json" "$stamp"
  fi
}

# Configures and builds a CMake preset (debug or release).
build_native() {
  local preset="$1"; shift
  log "Building native ($preset)"
  cmake --preset "$preset" -Wno-dev >/dev/null || die "cmake configure ($preset) failed"
  cmake --build --preset "$preset" -j "$JOBS" "$@" || die "build ($preset) failed"
}

# Runs a test stage and records its result and duration without stopping the others. Each stage's
# output is also kept in build/stage-logs so a failure can be shown again at the very end of the run.
STAGES_PASSED=0
STAGES_FAILED=0
FAILED_NAMES=()
STAGE_TIMES=()
STAGE_LOG_DIR="$ROOT/build/stage-logs"
stage() {
  local name="$1"; shift
  local started=$SECONDS file rc
  mkdir -p "$STAGE_LOG_DIR"
  file="$STAGE_LOG_DIR/$(printf '%s' "$name" | tr -c 'A-Za-z0-9' '-').log"
  log "Test stage: $name"
  # The stage runs in this shell (not a subshell) so functions and variables stay visible;
  # only its output (standard error merged in) goes through tee.
  local fd tee_pid tries=0
  exec {fd}> >(tee "$file")
  tee_pid=${!:-}
  "$@" >&"$fd" 2>&1
  rc=$?
  exec {fd}>&-
  # Let tee finish writing, but never hang on a background service that still holds the pipe.
  while [ -n "$tee_pid" ] && kill -0 "$tee_pid" 2>/dev/null && [ $tries -lt 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  STAGE_TIMES+=("$(printf '%5ds  %s' $((SECONDS - started)) "$name")")
  if [ "$rc" -eq 0 ]; then STAGES_PASSED=$((STAGES_PASSED + 1));
  else STAGES_FAILED=$((STAGES_FAILED + 1)); FAILED_NAMES+=("$name|$file"); fi
}

# Runs a set-up step (install, build) and records how long it took.
timed() {
  local label="$1"; shift
  local started=$SECONDS
  "$@"
  local rc=$?
  STAGE_TIMES+=("$(printf '%5ds  %s' $((SECONDS - started)) "$label")")
  return $rc
}

# Prints the durations and, for each failed stage, the end of its output again.
stage_summary() {
  local entry
  echo
  echo "Dauer der Testschritte:"
  printf '  %s\n' "${STAGE_TIMES[@]}"
  for entry in "${FAILED_NAMES[@]}"; do
    echo
    echo "---- Fehlgeschlagen: ${entry%%|*} (Ende der Ausgabe) ----"
    tail -n 60 "${entry#*|}"
  done
  if [ ${#FAILED_NAMES[@]} -gt 0 ]; then
    printf 'Fehlgeschlagen:'; for entry in "${FAILED_NAMES[@]}"; do printf ' %s;' "${entry%%|*}"; done; echo
  fi
  echo "stages: $STAGES_PASSED passed, $STAGES_FAILED failed"
}

# Opens the address in the desktop's browser once the server answers, when there is a desktop
# session (QUANDEL_NO_BROWSER=1 keeps it closed). Runs in the background.
open_browser_when_ready() {
  local url="$1"
  [ "${QUANDEL_NO_BROWSER:-0}" = 1 ] && return 0
  [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || return 0
  command -v xdg-open >/dev/null || return 0
  (
    for _ in $(seq 1 100); do
      if curl -fsS -o /dev/null "${url}api/health" 2>/dev/null; then
        xdg-open "$url" >/dev/null 2>&1
        exit 0
      fi
      sleep 0.3
    done
  ) &
}
