# Desktop host: asset table, host build, tests under Xvfb, benchmarks.

DESKTOP_SERVER_URL="${QUANDEL_DESKTOP_SERVER:-http://localhost:8080}"

# Answers 0 when something answers GET <url>/api/health with 200 (plain bash, no curl needed).
desktop_server_up() {
  local host port
  read -r host port <<<"$(desktop_host_port "$1")"
  (exec 3<>"/dev/tcp/$host/$port" && printf 'GET /api/health HTTP/1.0\r\nHost: %s\r\n\r\n' "$host" >&3 &&
    head -1 <&3 | grep -q ' 200') 2>/dev/null
}

desktop_test() {
  [ -d "$ROOT/build/debug/desktop" ] || return 0
  # The web app was built after the native tree: refresh the asset table before testing.
  stage "desktop (build with the current web app)" \
    cmake --build "$ROOT/build/debug" -j 2 --target quandel-desktop quandel-desktop-tests
  stage "desktop (GoogleTest, end-to-end under Xvfb)" \
    ctest --test-dir "$ROOT/build/debug/desktop" --output-on-failure
  stage "desktop (./quandel desktop: sign-in against the server, restart, notification)" \
    bash "$ROOT/desktop/tests/e2e/app_run.sh" "$ROOT" "$ROOT/build/debug/desktop/e2e-app"
  stage "desktop (./quandel desktop --dev: development build on Vite, bridge, /api through Vite)" \
    bash "$ROOT/desktop/tests/e2e/dev_run.sh" "$ROOT" "$ROOT/build/debug/desktop/e2e-dev"
  if command -v clang++ >/dev/null; then stage "desktop (fuzz, short run)" desktop_fuzz 15; fi
}

# Builds the libFuzzer target with clang and runs it for the given seconds.
desktop_fuzz() {
  local seconds="${1:-15}" dir="$ROOT/build/fuzz-desktop"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUANDEL_FUZZ=ON -DQUANDEL_BUILD_TESTS=OFF -DQUANDEL_BUILD_SERVER=OFF >/dev/null || return 1
  cmake --build "$dir" -j 2 --target fuzz_page_requests >/dev/null || return 1
  mkdir -p "$dir/corpus"
  "$dir/desktop/fuzz_page_requests" -seed=1 -max_total_time="$seconds" -max_len=512 "$dir/corpus" \
    >"$dir/fuzz.log" 2>&1 || { tail -30 "$dir/fuzz.log"; return 1; }
}

# Host and port of an http address (localhost becomes 127.0.0.1); prints "host port".
desktop_host_port() {
  local rest="${1#http://}" host port
  host="${rest%%[:/]*}"; port="${rest#"$host"}"; port="${port#:}"; port="${port%%/*}"; port="${port:-80}"
  [ "$host" = localhost ] && host=127.0.0.1
  echo "$host $port"
}

# Answers 0 when web/dist is newer than every source of the web app and the core module.
desktop_web_fresh() {
  local stamp="$ROOT/web/dist/index.html"
  [ -f "$stamp" ] && [ -f "$ROOT/packages/shared/wasm/quandel_core.wasm" ] || return 1
  [ -z "$(find "$ROOT/web" "$ROOT/packages/shared/src" "$ROOT/packages/shared/ts" \
      "$ROOT/packages/shared/CMakeLists.txt" \
      \( -path "$ROOT/web/node_modules" -o -path "$ROOT/web/dist" -o -path "$ROOT/web/tests" \
         -o -path "$ROOT/web/e2e" \) -prune -o -type f -newer "$stamp" -print -quit)" ]
}

# ./quandel desktop: builds what is stale (web app, asset table, host), starts the local server
# when none answers at the host's server address, runs the host and exits with its status.
# QUANDEL_DESKTOP_SERVER picks the address (default http://localhost:8080), QUANDEL_DATA_DIR the
# started server's data, QUANDEL_DESKTOP_PRESET the build tree (release, or debug for tests).
desktop_run() {
  if [ "${1:-}" = --dev ]; then desktop_run_dev; return; fi
  local preset="${QUANDEL_DESKTOP_PRESET:-release}" rc
  if desktop_web_fresh; then
    log "Web-App ist aktuell (web/dist)"
  else
    core_build_wasm || die "WebAssembly build failed"
    web_build || die "web build failed"
  fi
  build_native "$preset" --target quandel-desktop quandel-server
  local program="$ROOT/build/$preset/desktop/quandel-desktop"
  [ -x "$program" ] || die "Desktop-Host nicht gebaut ($program)"
  desktop_start_server "$preset"
  log "Starte den Desktop-Host"
  QUANDEL_DESKTOP_SERVER="$DESKTOP_SERVER_URL" "$program"
  rc=$?
  desktop_stop DESKTOP_SERVER_PID
  exit "$rc"
}

# Starts the local server of the build tree $1 when the host's address is local and nothing
# answers there (a remote one is the user's to run); sets DESKTOP_SERVER_PID when it did.
DESKTOP_SERVER_PID=""
desktop_start_server() {
  local preset="$1" host port
  read -r host port <<<"$(desktop_host_port "$DESKTOP_SERVER_URL")"
  [[ "$DESKTOP_SERVER_URL" == http://* && "$host" == 127.* ]] || return 0
  desktop_server_up "$DESKTOP_SERVER_URL" && return 0
  local server="$ROOT/build/$preset/server/quandel-server" data="${QUANDEL_DATA_DIR:-$ROOT/data}"
  [ -x "$server" ] || die "Quandel-Server nicht gebaut ($server)"
  mkdir -p "$data"
  log "Starte den lokalen Quandel-Server auf $DESKTOP_SERVER_URL (Daten in $data)"
  "$server" --bind "$host" --port "$port" --data-dir "$data" --web-root "$ROOT/web/dist" &
  DESKTOP_SERVER_PID=$!
  for _ in $(seq 150); do desktop_server_up "$DESKTOP_SERVER_URL" && break; sleep 0.2; done
  desktop_server_up "$DESKTOP_SERVER_URL" || log "Der Server antwortet noch nicht; der Host startet trotzdem"
}

# desktop_stop VAR: ends the process whose id the variable holds, if any, and clears it.
desktop_stop() {
  local pid="${!1}"
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  printf -v "$1" '%s' ""
}

# Answers 0 when Vite's development server answers on localhost:$1.
desktop_vite_up() {
  (exec 3<>"/dev/tcp/localhost/$1" && printf 'GET / HTTP/1.0\r\nHost: localhost\r\n\r\n' >&3 &&
    head -1 <&3 | grep -q ' 200') 2>/dev/null
}

# ./quandel desktop --dev: the host's development build shows the web app from Vite's development
# server (hot reload, source maps) instead of the asset table; Vite hands /api on to the local
# server, which is started as for `./quandel desktop`. QUANDEL_DESKTOP_DEV_PORT picks Vite's port
# (default 5173); a Vite already answering there is used as it is.
DESKTOP_VITE_PID=""
desktop_run_dev() {
  local port="${QUANDEL_DESKTOP_DEV_PORT:-5173}" tree="$ROOT/build/desktop-dev" rc
  [[ "$port" =~ ^[0-9]+$ ]] || die "QUANDEL_DESKTOP_DEV_PORT ist keine Portnummer: $port"
  [ -f "$ROOT/packages/shared/wasm/quandel_core.wasm" ] || core_build_wasm ||
    die "WebAssembly build failed"
  # The pages come from Vite, so the table holds only the small placeholder tree.
  log "Building the desktop host's development build ($tree)"
  cmake -S "$ROOT" -B "$tree" -Wno-dev -DCMAKE_BUILD_TYPE=Debug -DQUANDEL_BUILD_TESTS=OFF \
    -DQUANDEL_BUILD_SERVER=OFF -DQUANDEL_DESKTOP_TEST_HOOKS=ON \
    -DQUANDEL_DESKTOP_DEV_URL="http://localhost:$port/" \
    -DQUANDEL_WEB_DIST="$ROOT/desktop/tests/fixture-dist" >/dev/null || die "cmake configure failed"
  cmake --build "$tree" -j "$JOBS" --target quandel-desktop >/dev/null || die "desktop build failed"
  local preset="${QUANDEL_DESKTOP_PRESET:-release}"
  build_native "$preset" --target quandel-server
  desktop_start_server "$preset"
  if desktop_vite_up "$port"; then
    log "Vite läuft schon auf http://localhost:$port/"
  else
    log "Starte Vite auf http://localhost:$port/ (/api geht an $DESKTOP_SERVER_URL)"
    (cd "$ROOT/web" && QUANDEL_DEV_API="$DESKTOP_SERVER_URL" exec ./node_modules/.bin/vite \
      --port "$port" --strictPort --clearScreen false --logLevel warn) &
    DESKTOP_VITE_PID=$!
    for _ in $(seq 300); do desktop_vite_up "$port" && break; sleep 0.2; done
    desktop_vite_up "$port" || log "Vite antwortet noch nicht; der Host startet trotzdem"
  fi
  log "Starte den Desktop-Host (Entwicklungs-Build)"
  "$tree/desktop/quandel-desktop"
  rc=$?
  desktop_stop DESKTOP_VITE_PID
  desktop_stop DESKTOP_SERVER_PID
  exit "$rc"
}

desktop_bench() {
  web_build || die "web build failed"
  [ -f "$ROOT/web/dist/index.html" ] || die "web/dist fehlt: erst die Web-App bauen"
  log "Building desktop host (release)"
  cmake --preset release -Wno-dev >/dev/null || die "cmake configure (release) failed"
  cmake --build --preset release -j 2 --target quandel-desktop quandel-desktop-asset-bench ||
    die "desktop build failed"
  bash "$ROOT/bench/desktop/run.sh" "$ROOT/build/release/desktop" "$ROOT/web/dist"
}
