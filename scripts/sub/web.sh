# Web app: build, unit tests (Vitest), browser tests (playwright-core + chromium), benchmark.

web_build() {
  [ -f "$ROOT/web/public/index.html" ] || return 0
  log "Building web app"
  (cd "$ROOT/web" && npm run --silent build)
}

web_test() {
  [ -f "$ROOT/web/vitest.config.ts" ] || return 0
  stage "web (ESLint)" bash -c "cd '$ROOT/web' && npx eslint ."
  stage "web (Vitest)" bash -c "cd '$ROOT/web' && npx vitest run"
  if [ -d "$ROOT/web/tests/browser" ]; then
    [ -f "$ROOT/web/dist/index.html" ] || web_build
    stage "web (chromium)" bash -c "cd '$ROOT/web' && npx vitest run -c vitest.browser.config.ts"
  fi
}

web_bench() {
  [ -f "$ROOT/bench/web/run.mjs" ] || die "web benchmark not built yet"
  (cd "$ROOT/web" && [ -f dist/index.html ] || npm run --silent build) || die "web build failed"
  node "$ROOT/bench/web/run.mjs"
}
