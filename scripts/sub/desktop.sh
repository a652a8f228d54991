# Desktop host: asset table, host build, tests under Xvfb, benchmarks.

DESKTOP_SERVER_URL="${QUANDEL_DESKTOP_SERVER:-http://localhost:8080}"

# Answers 0 when something answers GET <url>/api/health with 200 (plain bash, no curl needed).
desktop_server_up() {
  local rest="${1#http://}" host port
  host="${rest%%[:/]*}"; port="${rest#"$host"}"; port="${port#:}"; port="${port%%/*}"; port="${port:-80}"
  [ "$host" = localhost ] && host=127.0.0.1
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

desktop_run() {
  core_build_wasm || die "WebAssembly build failed"
  web_build || die "web build failed"
  build_native release
  local host="$ROOT/build/release/desktop/quandel-desktop" server_pid="" rc
  [ -x "$host" ] || die "desktop host not built"
  if ! desktop_server_up "$DESKTOP_SERVER_URL"; then
    local server="$ROOT/build/release/server/quandel-server"
    [ -x "$server" ] || die "Quandel-Server nicht gebaut ($server)"
    mkdir -p "$ROOT/data"
    log "Starte den lokalen Quandel-Server auf $DESKTOP_SERVER_URL"
    "$server" --port 8080 --data-dir "$ROOT/data" --web-root "$ROOT/web/dist" &
    server_pid=$!
    for _ in $(seq 100); do desktop_server_up "$DESKTOP_SERVER_URL" && break; sleep 0.2; done
    desktop_server_up "$DESKTOP_SERVER_URL" || log "Der Server antwortet noch nicht; der Host startet trotzdem"
  fi
  log "Starte den Desktop-Host"
  "$host"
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
