# Domain core: native build (via the top-level CMake), WebAssembly build, case tables, benchmarks.

core_build_wasm() {
  # Filled in by the domain core's WebAssembly build.
  return 0
}

core_test() {
  stage "core (native, GoogleTest)" ctest --test-dir "$ROOT/build/debug/packages/shared" --output-on-failure -j "$JOBS"
}

core_cases() {
  die "case runner not built yet"
}

core_bench() {
  die "core benchmark not built yet"
}
