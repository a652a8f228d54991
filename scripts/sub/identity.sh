# Identity and storage: runs the store and identity tests against a throwaway PostgreSQL.
# (The same tests run on SQLite in the server's ctest stage.)

PG_BIN="${PG_BIN:-/usr/lib/postgresql/15/bin}"

# Starts PostgreSQL in its own temp directory on a free loopback port; sets PG_TMP and
# QUANDEL_TEST_PG_URL. Runs as the postgres user when called as root (initdb refuses root).
pg_start() {
  PG_TMP="$(mktemp -d /tmp/quandel-pg.XXXXXX)"
  local port
  port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo $((20000 + RANDOM % 20000)))"
  local run=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$PG_TMP" || return 1
    run=(runuser -u postgres --)
  fi
  "${run[@]}" "$PG_BIN/initdb" -D "$PG_TMP/data" -U quandel --auth=trust -E UTF8 --no-sync >/dev/null || return 1
  "${run[@]}" "$PG_BIN/pg_ctl" -D "$PG_TMP/data" -l "$PG_TMP/log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $PG_TMP -c fsync=off -c max_connections=200" start >/dev/null || {
      cat "$PG_TMP/log" >&2; return 1; }
  PG_RUN=("${run[@]}")
  export QUANDEL_TEST_PG_URL="postgres://quandel@127.0.0.1:$port/postgres"
}

pg_stop() {
  [ -n "${PG_TMP:-}" ] || return 0
  "${PG_RUN[@]}" "$PG_BIN/pg_ctl" -D "$PG_TMP/data" -m immediate -w stop >/dev/null 2>&1
  rm -rf "$PG_TMP"
  PG_TMP=""
  unset QUANDEL_TEST_PG_URL
}

identity_pg_tests() {
  local bin="$ROOT/build/debug/server/quandel_server_tests"
  [ -x "$bin" ] || { echo "quandel_server_tests fehlt" >&2; return 1; }
  pg_start || { echo "PostgreSQL startet nicht" >&2; pg_stop; return 1; }
  trap 'pg_stop' RETURN
  "$bin" --gtest_filter='*Postgres*' --gtest_brief=1
}

identity_test() {
  [ -x "$ROOT/build/debug/server/quandel_server_tests" ] || return 0
  stage "identity + store (PostgreSQL)" identity_pg_tests
}
