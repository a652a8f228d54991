# Quandel server: contract and storage tests, benchmarks.

server_test() {
  [ -d "$ROOT/build/debug/server" ] || return 0
  stage "server (GoogleTest)" ctest --test-dir "$ROOT/build/debug/server" --output-on-failure
}

server_bench() {
  die "server benchmark not built yet"
}
