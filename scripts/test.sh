#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
#   scripts/test.sh                 normal build in build/
#   TESSANO_SANITIZE=1 scripts/test.sh   AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build
flags=()
if [ "${TESSANO_SANITIZE:-0}" = 1 ]; then
  build=build-asan
  flags+=(-DTESSANO_SANITIZE=ON -DTESSANO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi

cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$(nproc)"

# The database contract tests also run against PostgreSQL, the ticket tests against a print
# service: start a throw-away server of each.
exec scripts/with-postgres.sh scripts/with-cups.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
