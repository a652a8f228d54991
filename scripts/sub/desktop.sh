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
  local preset="${QUANDEL_DESKTOP_PRESET:-release}" server_pid="" rc host port
  if desktop_web_fresh; then
    log "Web-App ist aktuell (web/dist)"
  else
    core_build_wasm || die "WebAssembly build failed"
    web_build || die "web build failed"
  fi
  build_native "$preset" --target quandel-desktop quandel-server
  local program="$ROOT/build/$preset/desktop/quandel-desktop"
  [ -x "$program" ] || die "Desktop-Host nicht gebaut ($program)"
  # Only a local address gets a server of its own; a remote one is the user's to run.
  read -r host port <<<"$(desktop_host_port "$DESKTOP_SERVER_URL")"
  if [[ "$DESKTOP_SERVER_URL" == http://* && "$host" == 127.* ]] &&
    ! desktop_server_up "$DESKTOP_SERVER_URL"; then
    local server="$ROOT/build/$preset/server/quandel-server" data="${QUANDEL_DATA_DIR:-$ROOT/data}"
    [ -x "$server" ] || die "Quandel-Server nicht gebaut ($server)"
    mkdir -p "$data"
    log "Starte den lokalen Quandel-Server auf $DESKTOP_SERVER_URL (Daten in $data)"
    "$server" --bind "$host" --port "$port" --data-dir "$data" --web-root "$ROOT/web/dist" &
    server_pid=$!
    for _ in $(seq 150); do desktop_server_up "$DESKTOP_SERVER_URL" && break; sleep 0.2; done
    desktop_server_up "$DESKTOP_SERVER_URL" || log "Der Server antwortet noch nicht; der Host startet trotzdem"
  fi
  log "Starte den Desktop-Host"
  QUANDEL_DESKTOP_SERVER="$DESKTOP_SERVER_URL" "$program"
  rc=$?
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi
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
