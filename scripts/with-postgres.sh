#!/usr/bin/env bash
# Runs a command with a throw-away PostgreSQL server on loopback (its own folder and port),
# exported through the PG* variables libpq reads. The server is stopped afterwards.
# TESSANO_PG_FSYNC=on makes it flush its commits as a production server does (benchmarks).
# TESSANO_PG_MAX_CONNECTIONS raises the server's connection limit (100) for load tests.
set -euo pipefail

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
  echo "PostgreSQL server not installed; PostgreSQL tests will be skipped." >&2
  exec "$@"
fi

dir=$(mktemp -d /tmp/tessano-pg.XXXXXX)
port=$(( 20000 + RANDOM % 20000 ))
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root.
  chown postgres: "$dir"
  as_pg=(runuser -u postgres --)
fi
cleanup() {
  "${as_pg[@]}" "$pgbin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT

"${as_pg[@]}" "$pgbin/initdb" -D "$dir/data" -U tessano --auth=trust -E UTF8 >"$dir/initdb.log" 2>&1
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
  -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=${TESSANO_PG_FSYNC:-off} -c max_connections=${TESSANO_PG_MAX_CONNECTIONS:-100}" \
  start >/dev/null

export PGHOST=127.0.0.1 PGPORT=$port PGUSER=tessano
export TESSANO_TEST_PG=1
set +e
"$@"
rc=$?
set -e
exit $rc
