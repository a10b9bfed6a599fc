#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the station and runs it on the embedded
# SQLite demo database with the simulated line.
#   With a display ($DISPLAY or $WAYLAND_DISPLAY) the window opens and the line runs until
#   the window is closed. Without one the same program runs on Qt's offscreen platform for a
#   bounded run (TESSANO_DEMO_SECONDS, default 60) and the script shows where its output is.
#   The demo folder is build/demo (TESSANO_DEMO_DIR names another).
#   TESSANO_DEMO_SERVER=1: the central server tessano-ipserver runs on 127.0.0.1 port 1042
#   and names the demo database; the station asks it over TCP and shows the traffic in its
#   "IP-Kommunikation" window. The server is stopped when the demo ends (log: ipserver.log).
#   TESSANO_DEMO_MARKING=label runs a station without inkjet whose simulated label printer
#   puts a picture of every label into <demo>/Labels (default: inkjet, the M600).
#   TESSANO_DEMO_LINE=direct runs a direct-packing station ("Direktverpackung", "Inline"):
#   the simulated PLC announces the jobs with their batch numbers and reports every package,
#   stack count and full pallet (default: scanner, a scanner-fed line).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
targets=(tessano tessano-cli)
[ "${TESSANO_DEMO_SERVER:-0}" = 1 ] && targets+=(tessano-ipserver)
cmake --build build -j "$(nproc)" --target "${targets[@]}"

demo=${TESSANO_DEMO_DIR:-$PWD/build/demo}
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
cli=build/tools/tessano-cli/tessano-cli
# The production database of the demo: tables, stations, articles, jobs, batches, users.
"$cli" db demo --data-dir "$demo/db" --name BARCODE

marking=${TESSANO_DEMO_MARKING:-inkjet}
case "$marking" in
  inkjet|label) ;;
  *) echo "TESSANO_DEMO_MARKING must be inkjet or label, not '$marking'" >&2; exit 2 ;;
esac

line=${TESSANO_DEMO_LINE:-scanner}
case "$line" in
  scanner|direct) ;;
  *) echo "TESSANO_DEMO_LINE must be scanner or direct, not '$line'" >&2; exit 2 ;;
esac

station_args=(--demo --demo-dir "$demo" --demo-marking "$marking" --demo-line "$line")
if [ "${TESSANO_DEMO_SERVER:-0}" = 1 ]; then
  printf '; The demo station gets the demo database from the central server.\n[Server]\nDefault=BARCODE\n' \
    >"$demo/ipserver.ini"
  build/tools/tessano-ipserver/tessano-ipserver --config "$demo/ipserver.ini" --listen 127.0.0.1 --port 1042 \
    2>"$demo/ipserver.log" &
  server_pid=$!
  stop_server() {
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  }
  trap stop_server EXIT
  for _ in $(seq 50); do
    grep -q 'lauscht auf' "$demo/ipserver.log" 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || { cat "$demo/ipserver.log" >&2; exit 1; }
    sleep 0.1
  done
  echo "Tessano demo: central server on 127.0.0.1:1042 (log: $demo/ipserver.log)"
  station_args+=(--demo-server)
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tessano demo: the window shows the station; close it to end the run (folder $demo)."
  status=0
  build/bin/tessano "${station_args[@]}" || status=$?
  exit "$status"
fi

seconds=${TESSANO_DEMO_SECONDS:-60}
echo "Tessano demo ($marking, $line line): no display, running ${seconds} s on Qt's offscreen platform (log: $demo/tessano.log) ..."
rm -f "$demo/station.png"
# The pictures of this run only.
if [ "$marking" = label ]; then rm -f "$demo"/Labels/Etikett_*.png; fi
status=0
QT_QPA_PLATFORM=offscreen build/bin/tessano "${station_args[@]}" --demo-seconds "$seconds" \
  --demo-pace "${TESSANO_DEMO_PACE:-300}" >"$demo/tessano.log" 2>&1 || status=$?
grep -E 'Tessano-Demo' "$demo/tessano.log" || true

tickets=$(find "$demo/Tickets" -maxdepth 1 -name '*.pdf' 2>/dev/null | wc -l)
echo
echo "State file:  $demo/Tessano.tsn"
echo "Tickets:     $demo/Tickets ($tickets PDF files)"
if [ "$marking" = label ]; then
  labels=$(find "$demo/Labels" -maxdepth 1 -name '*.png' 2>/dev/null | wc -l)
  echo "Labels:      $demo/Labels ($labels PNG files)"
fi
echo "Screenshot:  $demo/station.png"
echo "Database:    $demo/db/BARCODE.sqlite (stored pallets: $cli db pallets --data-dir $demo/db)"
echo "Log:         $demo/tessano.log"
if [ "${TESSANO_DEMO_SERVER:-0}" = 1 ]; then
  echo "Server log:  $demo/ipserver.log"
  sed 's/^/  /' "$demo/ipserver.log"
fi
if [ -f "$demo/Tessano.tsn" ]; then
  echo
  echo "$cli state show $demo/Tessano.tsn"
  "$cli" state show "$demo/Tessano.tsn"
fi
exit "$status"
