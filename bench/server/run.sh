#!/usr/bin/env bash
# Server benchmark: GET /api/health against nginx serving a file of the same size, authenticated
# GET /api/auth/me latency on SQLite, and 10,000 idle event streams (memory per stream).
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build/release"
DURATION="${QUANDEL_BENCH_SECONDS:-10}"
STREAMS="${QUANDEL_BENCH_STREAMS:-10000}"
ROUNDS="${QUANDEL_BENCH_ROUNDS:-5}"  # /api/auth/me runs; the median is the figure
say() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

say "Building the server (release)"
cmake --preset release -Wno-dev >/dev/null || exit 1
cmake --build "$BUILD" --target quandel-server quandel-sse-clients -j 2 >/dev/null || exit 1

WORK="$(mktemp -d)"
chmod 755 "$WORK"
SERVER_PID="" NGINX_PID=""
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
  [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null && wait "$NGINX_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() {
  local p
  for p in $(shuf -i 20000-60000 -n 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
  return 1
}

# One HTTP/1.0 request over bash's /dev/tcp; prints the body.
http_body() {
  local port="$1" method="$2" path="$3" body="${4:-}" headers="${5:-}"
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf '%s %s HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %s\r\n%s\r\n%s' \
    "$method" "$path" "${#body}" "$headers" "$body" >&3
  sed '1,/^\r$/d' <&3
  exec 3>&-
}

wait_for() {
  local port="$1" i
  for i in $(seq 1 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

load_now() { cut -d' ' -f1 /proc/loadavg; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

rps_of() { sed -n 's/^Requests\/sec:[[:space:]]*\([0-9.]*\).*/\1/p' "$1"; }
# wrk's 99th percentile in milliseconds.
p99_ms_of() {
  awk '$1 == "99%" { v = $2; u = v; gsub(/[0-9.]/, "", u); gsub(/[a-z]/, "", v);
       if (u == "us") v /= 1000; else if (u == "s") v *= 1000; printf "%.3f", v }' "$1"
}

ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"
say "File descriptor limit: $(ulimit -n)"

PORT="$(free_port)"
mkdir -p "$WORK/data"
QUANDEL_PORT="$PORT" QUANDEL_BIND=127.0.0.1 QUANDEL_DATA_DIR="$WORK/data" \
  QUANDEL_WEB_ROOT="$WORK/none" QUANDEL_SSE_HEARTBEAT_MS=2000 \
  "$BUILD/server/quandel-server" 2>"$WORK/server.log" &
SERVER_PID=$!
wait_for "$PORT" || { cat "$WORK/server.log"; exit 1; }

HEALTH="$(http_body "$PORT" GET /api/health)"
mkdir -p "$WORK/www"
printf '%s' "$HEALTH" >"$WORK/www/health.json"
chmod -R a+rX "$WORK/www"

NGINX_PORT="$(free_port)"
mkdir -p "$WORK/nginx"
cat >"$WORK/nginx/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log $WORK/nginx/access.log;
  client_body_temp_path $WORK/nginx/body;
  proxy_temp_path $WORK/nginx/proxy;
  fastcgi_temp_path $WORK/nginx/fastcgi;
  uwsgi_temp_path $WORK/nginx/uwsgi;
  scgi_temp_path $WORK/nginx/scgi;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    location = /health.json { root $WORK/www; default_type application/json; }
  }
}
CONF
nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -e "$WORK/nginx/error.log" &
NGINX_PID=$!
wait_for "$NGINX_PORT" || { cat "$WORK/nginx/error.log"; exit 1; }

say "GET /api/health vs nginx (64 connections, ${DURATION}s each, ${#HEALTH} bytes)"
HEALTH_LOAD="$(load_now)"
wrk -t2 -c64 -d"${DURATION}s" --latency "http://127.0.0.1:$PORT/api/health" >"$WORK/wrk-health.txt"
wrk -t2 -c64 -d"${DURATION}s" --latency "http://127.0.0.1:$NGINX_PORT/health.json" >"$WORK/wrk-nginx.txt"
Q_RPS="$(rps_of "$WORK/wrk-health.txt")"
N_RPS="$(rps_of "$WORK/wrk-nginx.txt")"
kill "$NGINX_PID" 2>/dev/null; wait "$NGINX_PID" 2>/dev/null; NGINX_PID=""

say "Signing up a bench user"
NOW_MS="$(( ($(date +%s) - 60) * 1000 ))"
SIGNUP="$(http_body "$PORT" POST /api/auth/signup \
  "{\"kind\":\"company\",\"name\":\"Bench Nutzer\",\"email\":\"bench@example.test\",\"password\":\"Bench-Passwort-2026\",\"acceptTerms\":true,\"website\":\"\",\"startedAt\":$NOW_MS,\"company\":\"Bench GmbH\",\"sampleData\":false}")"
TOKEN="$(printf '%s' "$SIGNUP" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')"
if [ -z "$TOKEN" ]; then
  LOGIN="$(http_body "$PORT" POST /api/auth/login '{"email":"bench@example.test","password":"Bench-Passwort-2026"}')"
  TOKEN="$(printf '%s' "$LOGIN" | sed -n 's/.*"token":"\([^"]*\)".*/\1/p')"
fi

ME_P99="" ME_RPS="" ME_ROUNDS=""
if [ -n "$TOKEN" ]; then
  say "GET /api/auth/me (authenticated, 64 connections, ${DURATION}s, $ROUNDS rounds)"
  : >"$WORK/me-p99" ; : >"$WORK/me-rps"
  for round in $(seq 1 "$ROUNDS"); do
    before="$(load_now)"
    wrk -t2 -c64 -d"${DURATION}s" --latency -H "Authorization: Bearer $TOKEN" \
      "http://127.0.0.1:$PORT/api/auth/me" >"$WORK/wrk-me.txt"
    grep -q "Non-2xx" "$WORK/wrk-me.txt" && { say "auth/me answered with errors:"; cat "$WORK/wrk-me.txt"; }
    p99="$(p99_ms_of "$WORK/wrk-me.txt")" rps="$(rps_of "$WORK/wrk-me.txt")"
    echo "$p99" >>"$WORK/me-p99"; echo "$rps" >>"$WORK/me-rps"
    ME_ROUNDS="$ME_ROUNDS $(printf '%.2f ms @ %.0f/s (load %s-%s);' "$p99" "$rps" "$before" "$(load_now)")"
  done
  ME_P99="$(median <"$WORK/me-p99")"
  ME_RPS="$(median <"$WORK/me-rps")"
else
  say "No sign-in available (signup answered: ${SIGNUP:0:200})"
fi

SSE_LINE=""
if [ -n "$TOKEN" ]; then
  say "$STREAMS idle event streams (heartbeat every 2 s, held 6 s)"
  SSE_LINE="$("$BUILD/server/quandel-sse-clients" "$PORT" /api/events "$TOKEN" "$STREAMS" 6 "$SERVER_PID")"
fi

echo
echo "Quandel server benchmark (release, SQLite, loopback, $(nproc) cores shared with the load generator," \
  "network threads ${QUANDEL_IO_THREADS:-half the cores}, load $(cut -d' ' -f1-3 /proc/loadavg))"
awk -v q="$Q_RPS" -v n="$N_RPS" -v l="$HEALTH_LOAD" 'BEGIN {
  r = (n > 0) ? q / n : 0;
  printf "  GET /api/health   %10.0f req/s   nginx %10.0f req/s   ratio %.2fx   goal >= 0.50x  %s   (load %s)\n",
         q, n, r, (r >= 0.5) ? "OK" : "VERFEHLT", l }'
if [ -n "$ME_P99" ]; then
  awk -v p="$ME_P99" -v r="$ME_RPS" 'BEGIN {
    printf "  GET /api/auth/me  p99 %.2f ms (%.0f req/s, medians)   goal < 5 ms  %s\n", p, r, (p < 5) ? "OK" : "VERFEHLT" }'
  echo "  auth/me rounds   $ME_ROUNDS"
else
  echo "  GET /api/auth/me  not measured: sign-up endpoint not available"
fi
if [ -n "$SSE_LINE" ]; then
  echo "  event streams     $SSE_LINE"
  per="$(printf '%s' "$SSE_LINE" | sed -n 's/.*per_stream_kb=\([0-9.-]*\).*/\1/p')"
  ready="$(printf '%s' "$SSE_LINE" | sed -n 's/.* ready=\([0-9]*\).*/\1/p')"
  awk -v per="$per" -v n="$STREAMS" -v ready="$ready" 'BEGIN {
    total = per * n / 1024;
    printf "  %d streams        %.1f MB extra resident (%.2f KB each)   goal < 200 MB  %s\n",
           n, total, per, (total < 200 && ready == n) ? "OK" : "VERFEHLT" }'
else
  echo "  event streams     not measured: no sign-in for /api/events"
fi
