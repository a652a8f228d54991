# Domain core: native build (via the top-level CMake), WebAssembly build, case tables, benchmarks.

# ./quandel sources this before it changes into the repository, so $PWD is still the caller's.
CALLER_DIR="${CALLER_DIR:-$PWD}"
CORE_DIR="$ROOT/packages/shared"
CORE_WASM_BUILD="$ROOT/build/wasm"

# Builds the one WebAssembly module with Debian's emscripten into packages/shared/wasm/.
core_build_wasm() {
  log "Building the domain core for WebAssembly"
  local inc="$CORE_WASM_BUILD/json-include"
  mkdir -p "$inc" "$CORE_DIR/wasm"
  # Only nlohmann/json, not all of /usr/include, may be visible to emcc.
  ln -sfn /usr/include/nlohmann "$inc/nlohmann"
  NODE_PATH=/usr/share/nodejs emcmake cmake -S "$ROOT" -B "$CORE_WASM_BUILD" -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release -DQUANDEL_JSON_INCLUDE="$inc" -DQUANDEL_BUILD_TESTS=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR=node >/dev/null || return 1
  NODE_PATH=/usr/share/nodejs cmake --build "$CORE_WASM_BUILD" --target quandel_core_wasm -j "$JOBS" || return 1
  local out="$CORE_WASM_BUILD/packages/shared"
  cp "$out/quandel_core.mjs" "$out/quandel_core.wasm" "$CORE_DIR/wasm/" || return 1
  cp "$CORE_DIR/ts/quandel_core.d.mts" "$CORE_DIR/wasm/"
}

# The native case runner of a build tree (debug by default).
core_cases_native() {
  local bin="$ROOT/build/${CORE_TREE:-debug}/packages/shared/quandel_cases"
  [ -x "$bin" ] || { echo "quandel_cases fehlt in build/${CORE_TREE:-debug}" >&2; return 1; }
  "$bin" "$@"
}

core_cases_wasm() {
  [ -f "$CORE_DIR/wasm/quandel_core.wasm" ] || { echo "WebAssembly-Modul fehlt" >&2; return 1; }
  node "$CORE_DIR/tools/run_cases.mjs" "$@"
}

# Runs case tables through both runners; paths may be relative to the caller's directory.
core_cases() {
  local files=() f
  for f in "$@"; do
    case "$f" in /*) files+=("$f") ;; *) files+=("$CALLER_DIR/$f") ;; esac
  done
  [ -x "$ROOT/build/${CORE_TREE:-debug}/packages/shared/quandel_cases" ] || build_native debug --target quandel_cases
  [ -f "$CORE_DIR/wasm/quandel_core.wasm" ] || core_build_wasm || die "WebAssembly build failed"
  local rc=0
  echo "native:"
  core_cases_native "${files[@]}" || rc=1
  echo "WebAssembly:"
  core_cases_wasm "${files[@]}" || rc=1
  return $rc
}

core_test() {
  stage "core (native, GoogleTest)" ctest --test-dir "$ROOT/build/debug/packages/shared" --output-on-failure -j "$JOBS"
  stage "core (case tables, native)" core_cases_native "$CORE_DIR"/cases/*.jsonl
  stage "core (case tables, WebAssembly)" core_cases_wasm "$CORE_DIR"/cases/*.jsonl
  stage "core (WebAssembly facade, Vitest)" bash -c "cd '$ROOT/web' && npx vitest run --project core"
  if command -v clang++ >/dev/null; then stage "core (fuzz, short run)" core_fuzz 12; fi
}

# Builds the libFuzzer targets with clang and runs each for the given seconds.
core_fuzz() {
  local seconds="${1:-20}" dir="$ROOT/build/fuzz"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUANDEL_FUZZ=ON -DQUANDEL_BUILD_TESTS=OFF -DQUANDEL_BUILD_SERVER=OFF \
    -DQUANDEL_BUILD_DESKTOP=OFF >/dev/null || return 1
  local targets=() src
  for src in "$CORE_DIR"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
  cmake --build "$dir" -j "$JOBS" --target "${targets[@]}" >/dev/null || return 1
  local t seeds
  for t in "${targets[@]}"; do
    mkdir -p "$dir/corpus/$t"
    seeds=()
    [ -d "$CORE_DIR/fuzz/seeds/$t" ] && seeds=("$CORE_DIR/fuzz/seeds/$t")
    "$dir/packages/shared/$t" -seed=1 -max_total_time="$seconds" -max_len=2048 "$dir/corpus/$t" \
      "${seeds[@]}" >"$dir/$t.log" 2>&1 || { tail -30 "$dir/$t.log"; return 1; }
  done
}

core_bench() {
  build_native release --target quandel_core_bench || return 1
  [ -f "$CORE_DIR/wasm/quandel_core.wasm" ] || core_build_wasm || return 1
  node "$ROOT/bench/core/run.mjs" "$ROOT/build/release/packages/shared/quandel_core_bench"
}
