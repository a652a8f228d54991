# Sign-in, navigation shell and installable web app: unit tests and end-to-end tests in chromium.

shell_server_binary() {
  local p
  for p in "${QUANDEL_SERVER_BIN:-}" "$ROOT/build/release/server/quandel-server" "$ROOT/build/debug/server/quandel-server"; do
    [ -n "$p" ] && [ -x "$p" ] && { echo "$p"; return 0; }
  done
  return 1
}

shell_e2e() {
  local bin
  if ! bin="$(shell_server_binary)"; then
    echo "Ende-zu-Ende-Tests übersprungen: kein Server-Binary (build/release oder build/debug)."
    return 0
  fi
  [ -f "$ROOT/web/dist/index.html" ] || { echo "web/dist fehlt – erst die Web-App bauen."; return 1; }
  (cd "$ROOT/web" && QUANDEL_SERVER_BIN="$bin" npx vitest run --config e2e/vitest.config.ts)
}

shell_test() {
  [ -d "$ROOT/web/tests/shell" ] || return 0
  # The shell's unit tests run with the web stage's Vitest run (its dom project covers tests/shell).
  stage "shell (chromium end-to-end)" shell_e2e
}
