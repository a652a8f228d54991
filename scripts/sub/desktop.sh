# Desktop host: asset table, host build, tests under Xvfb, benchmarks.

desktop_test() {
  [ -d "$ROOT/build/debug/desktop" ] || return 0
  stage "desktop (GoogleTest)" ctest --test-dir "$ROOT/build/debug/desktop" --output-on-failure
}

desktop_run() {
  die "desktop host not built yet"
}

desktop_bench() {
  die "desktop benchmark not built yet"
}
