#!/usr/bin/env bash
# Many stations on one central server and one PostgreSQL production database, end to end:
#   scripts/load-test.sh [N...]        N simulated stations per run (default: 10 50 200)
# Builds the load tool, tessano-ipserver and tessano-cli, starts a throw-away PostgreSQL
# server (scripts/with-postgres.sh) with room for every station's connection, creates the
# database LOADTEST with the demo data, starts tessano-ipserver on loopback naming it, and
# runs the load tool once per N: every station asks the server for its database, connects,
# reads jobs and batches and hands over pallets at the same time. Prints per N the p50/p99 of
# ReadBatch and StorePrintList and the pallets per second, and checks that every pallet
# number is unique and every pallet stored exactly once. Exit status 0 when all runs pass.
#   TESSANO_LOAD_PALLETS   pallets per station (default 5)
#   TESSANO_LOAD_PACKAGES  packages per pallet (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."

counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(10 50 200)
for n in "${counts[@]}"; do
  [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "load-test: '$n' is not a number of stations" >&2; exit 2; }
done

if [ -z "${TESSANO_LOAD_INNER:-}" ]; then
  scripts/install-deps.sh
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build -j "$(nproc)" --target tessano-loadtest tessano-ipserver tessano-cli
  max=0
  for n in "${counts[@]}"; do (( n > max )) && max=$n; done
  # Each station holds one connection; the probe, the set-up and the check need a few more.
  export TESSANO_PG_MAX_CONNECTIONS=$(( max + 20 ))
  TESSANO_LOAD_INNER=1 exec scripts/with-postgres.sh "$0" "${counts[@]}"
fi

if [ -z "${TESSANO_TEST_PG:-}" ]; then
  echo "load-test: no PostgreSQL server (package postgresql)" >&2
  exit 1
fi
work=$(mktemp -d /tmp/tessano-load.XXXXXX)
bin=build/tools
"$bin/tessano-cli/tessano-cli" db demo --backend postgres --name LOADTEST >/dev/null

printf '; The load test: every station works on LOADTEST.\n[Server]\nDefault=LOADTEST\n' >"$work/ipserver.ini"
"$bin/tessano-ipserver/tessano-ipserver" --config "$work/ipserver.ini" --listen 127.0.0.1 --port 0 \
  2>"$work/ipserver.log" &
server_pid=$!
cleanup() {
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*lauscht auf 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/ipserver.log")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/ipserver.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "load-test: tessano-ipserver did not start" >&2; exit 1; }

status=0
for n in "${counts[@]}"; do
  echo "== $n stations"
  "$bin/tessano-loadtest/tessano-loadtest" --stations "$n" --server "127.0.0.1:$port" \
    --pallets "${TESSANO_LOAD_PALLETS:-5}" --packages "${TESSANO_LOAD_PACKAGES:-30}" --json || status=1
done
echo "== central server: $(grep -c ' 05:DB-name? -> 06:' "$work/ipserver.log") requests answered," \
  "$(grep -c ' 04:' "$work/ipserver.log") stations announced"
exit "$status"
