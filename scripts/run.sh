#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the station and runs it on the embedded
# SQLite demo database with the simulated line.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target tessano-cli

demo=${TESSANO_DEMO_DIR:-$PWD/build/demo}
mkdir -p "$demo"
build/tools/tessano-cli/tessano-cli state demo "$demo/Tessano.tsn"
build/tools/tessano-cli/tessano-cli state show "$demo/Tessano.tsn"
