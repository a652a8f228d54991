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

# Runs a test stage and records its result without stopping the others.
STAGES_PASSED=0
STAGES_FAILED=0
FAILED_NAMES=()
stage() {
  local name="$1"; shift
  log "Test stage: $name"
  if "$@"; then STAGES_PASSED=$((STAGES_PASSED + 1));
  else STAGES_FAILED=$((STAGES_FAILED + 1)); FAILED_NAMES+=("$name"); fi
}
