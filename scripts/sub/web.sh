# Web app: build, unit tests (Vitest), browser tests (playwright-core + chromium).

web_build() {
  [ -f "$ROOT/web/index.html" ] || [ -f "$ROOT/web/public/index.html" ] || return 0
  log "Building web app"
  (cd "$ROOT/web" && npm run --silent build)
}

web_test() {
  [ -f "$ROOT/web/vitest.config.ts" ] || return 0
  stage "web (Vitest)" bash -c "cd '$ROOT/web' && npx vitest run"
}

web_bench() {
  die "web benchmark not built yet"
}
