# Quandel server: contract and storage tests, fuzz smoke run, benchmarks.

server_test() {
  [ -d "$ROOT/build/debug/server" ] || return 0
  stage "server (GoogleTest)" ctest --test-dir "$ROOT/build/debug/server" --output-on-failure -j "$JOBS"
  stage "server fuzz (smoke)" server_fuzz_smoke
}

# Builds the libFuzzer targets with clang and runs each briefly on its seed corpus.
server_fuzz_smoke() {
  local dir="$ROOT/build/fuzz-server" seconds="${QUANDEL_FUZZ_SECONDS:-15}" target work rc=0
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -DQUANDEL_FUZZ=ON -DQUANDEL_BUILD_SERVER=ON -DQUANDEL_BUILD_DESKTOP=OFF \
    -DQUANDEL_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -Wno-dev >/dev/null || return 1
  cmake --build "$dir" --target fuzz_request_parser fuzz_multipart -j "$JOBS" >/dev/null || return 1
  for target in request_parser multipart; do
    work="$(mktemp -d)"
    cp "$ROOT/server/fuzz/corpus/$target/"* "$work/"
    log "fuzz $target for ${seconds}s"
    if ! "$dir/server/fuzz_$target" -seed=1 -max_total_time="$seconds" -rss_limit_mb=1024 \
        -artifact_prefix="$dir/crash-$target-" "$work" >"$dir/fuzz-$target.log" 2>&1; then
      tail -n 40 "$dir/fuzz-$target.log" >&2
      rc=1
    fi
    rm -rf "$work"
  done
  return $rc
}

server_bench() {
  bash "$ROOT/bench/server/run.sh"
}
