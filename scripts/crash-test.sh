#!/usr/bin/env bash
# The crash test anyone can run. The demo station runs on a fast simulated line and is killed
# with SIGKILL, at random moments and on purpose right after the database took a pallet (the
# station's own --demo-crash-after-handover: the database has the pallet while the state file,
# or the outbox, still holds it), and is started again on the same folder. After every cycle:
#   - the state file, its backup and every pallet of the outbox load (tessano-cli), and no
#     file was set aside as damaged;
#   - every package the station had acknowledged (its --demo-ack-log names a package once the
#     state file holding it is on disk) is in the state file, the backup, the outbox or a
#     stored pallet;
#   - no pallet is stored twice, by hand-over key or as an identical list of entries, and no
#     package is on two stored pallets;
#   - the SQLite database passes PRAGMA integrity_check.
# It prints the counts and exits 1 on any loss, duplicate, invalid file or stalled station.
#
#   scripts/crash-test.sh [CYCLES]     (default 20)
#
# Environment: TESSANO_BUILD build folder (default build; built when the programs are missing),
# TESSANO_CRASH_DIR work folder (default a new one under /tmp, removed after a clean run),
# TESSANO_CRASH_PACE ms per package (default 20), TESSANO_CRASH_MAX_MS latest random kill
# after the start (default 9000), TESSANO_CRASH_SEED for the random moments.
set -euo pipefail
cd "$(dirname "$0")/.."

cycles=${1:-20}
[[ "$cycles" =~ ^[0-9]+$ ]] && [ "$cycles" -gt 0 ] || { echo "usage: $0 [CYCLES]" >&2; exit 2; }
build=$(readlink -f "${TESSANO_BUILD:-build}")
pace=${TESSANO_CRASH_PACE:-20}
max_ms=${TESSANO_CRASH_MAX_MS:-9000}
hook_wait_s=90  # a hand-over must come within this time, or the station is stuck
RANDOM=${TESSANO_CRASH_SEED:-$$}

for tool in jq sqlite3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
station=$build/bin/tessano
cli=$build/tools/tessano-cli/tessano-cli
# The station also needs its pop-up library: without it, it would report the missing library
# in a box that nobody closes here.
if [ ! -x "$station" ] || [ ! -x "$cli" ] || [ ! -e "$build/plugins/libpopup.so" ]; then
  nice cmake --build "$build" --target tessano tessano-cli popup
fi

work=${TESSANO_CRASH_DIR:-$(mktemp -d /tmp/tessano-crash.XXXXXX)}
mkdir -p "$work"
work=$(readlink -f "$work")
demo=$work/demo
state=$demo/Tessano.tsn
backup=$demo/Tessano.bak
db=$demo/db/BARCODE.sqlite
acks=$work/acknowledged.log
log=$work/station.log
mkdir -p "$work/run" "$work/config" "$work/state" "$work/data" "$work/invalid"
chmod 700 "$work/run"
# The station's instance lock, settings and folders stay inside the work folder.
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
export QT_QPA_PLATFORM=offscreen
unset TESSANO_CONFIG TESSANO_TEST_AUTOCLOSE

"$cli" db demo --data-dir "$demo/db" --name BARCODE >/dev/null

pid=""
cleanup() { if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi; }
trap cleanup EXIT

kills=0 window_kills=0 stalls=0 odd_exits=0
missing_total=0 invalid=0 dup_keys=0 dup_lists=0 dup_packages=0 integrity_failures=0
declare -A seen_aside=()
failed_cycles=()

# Files the station has set aside as damaged count once each.
note_set_aside() {
  local f
  for f in "$demo"/Tessano.tsn.defekt-* "$demo"/Tessano.bak.defekt-* "$demo"/Tessano.outbox/*.defekt-*; do
    [ -e "$f" ] || continue
    [ -n "${seen_aside[$f]:-}" ] && continue
    seen_aside[$f]=1
    invalid=$((invalid + 1))
    echo "cycle $cycle: the station set aside $f" >&2
  done
}

check_file() {
  [ -e "$1" ] || return 0
  if ! "$cli" state check "$1" 2>>"$work/check.err"; then
    invalid=$((invalid + 1))
    cp "$1" "$work/invalid/$(basename "$1").cycle$cycle"
    echo "cycle $cycle: $1 does not load" >&2
    return 1
  fi
}

# Packages the station acknowledged: distinct codes with sequence numbers.
acknowledged() { awk -F'\t' '{ s += $2 } END { print s + 0 }' "$work/acknowledged.tsv"; }

# "PLACE<TAB>KEY<TAB>CODE<TAB>COUNT" for every entry of a list shown as JSON by tessano-cli.
entries_of() { jq -r --arg place "$1" '.handOverKey as $key | .entries[] | [$place, $key, .codeText, (.packageCount | tostring)] | @tsv'; }

started=$(date +%s)
for ((cycle = 1; cycle <= cycles; cycle++)); do
  args=(--demo --demo-dir "$demo" --demo-pace "$pace" --demo-pallets 0 --demo-ack-log "$acks")
  # Every third cycle dies right after the first or second pallet the database takes; the cycle
  # after it, half of the time, right after the first (often the restored pallet the station
  # hands over from its outbox). The others die at a random moment.
  hook=0
  if [ $((cycle % 3)) -eq 2 ]; then
    hook=$((1 + RANDOM % 2))
  elif [ $((cycle % 3)) -eq 0 ] && [ $((RANDOM % 2)) -eq 0 ]; then
    hook=1
  fi
  [ "$hook" -gt 0 ] && args+=(--demo-crash-after-handover "$hook")
  echo "=== cycle $cycle (hook $hook)" >>"$log"
  # The station runs under a quiet helper shell that notes its process id and how it ended,
  # so that the shell's own "Killed" notices stay out of the report.
  rm -f "$work/pid" "$work/exit"
  ( "$station" "${args[@]}" >>"$log" 2>&1 &
    echo $! >"$work/pid"
    ended=0
    wait $! || ended=$?
    echo "$ended" >"$work/exit" ) 2>/dev/null &
  runner=$!
  until [ -s "$work/pid" ]; do sleep 0.01; done
  pid=$(cat "$work/pid")
  if [ "$hook" -gt 0 ]; then
    for ((i = 0; i < hook_wait_s * 10; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    stalled=0
    if kill -0 "$pid" 2>/dev/null; then
      stalled=1
      stalls=$((stalls + 1))
      echo "cycle $cycle: no hand-over within ${hook_wait_s} s" >&2
      kill -9 "$pid"
    fi
  else
    ms=$((300 + (RANDOM * 32768 + RANDOM) % (max_ms - 300)))
    sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
    kill -9 "$pid" 2>/dev/null || true
  fi
  wait "$runner" || true
  pid=""
  status=$(cat "$work/exit")
  if [ "$status" -ne 137 ]; then
    odd_exits=$((odd_exits + 1))
    echo "cycle $cycle: the station ended by itself (exit code $status), see $log" >&2
  elif [ "$hook" -eq 0 ]; then
    kills=$((kills + 1))
  elif [ "$stalled" -eq 0 ]; then
    window_kills=$((window_kills + 1))
  fi

  # --- The files load -------------------------------------------------------------------
  bad_before=$invalid
  check_file "$state" || true
  check_file "$backup" || true
  if ! "$cli" outbox list --state "$state" >"$work/outbox.json" 2>>"$work/check.err"; then
    invalid=$((invalid + $(jq '[.pallets[] | select(has("problem"))] | length' "$work/outbox.json")))
    echo "cycle $cycle: a waiting pallet does not load" >&2
  fi
  note_set_aside
  if [ "$(sqlite3 "$db" 'PRAGMA integrity_check')" != ok ]; then
    integrity_failures=$((integrity_failures + 1))
    echo "cycle $cycle: the database fails its integrity check" >&2
  fi

  # --- Nothing acknowledged is lost ---------------------------------------------------------
  # A code may name several packages (a no-read is bridged with the last package's code, and
  # the ticket merges such entries into one with their count), so packages are counted per
  # code: as often as the station acknowledged the code (distinct sequence numbers) against
  # the sum of the counts of the entries kept with it. Each pallet counts in one place only:
  # a list also stored in the database (by its hand-over key) counts there, one also waiting
  # in the outbox counts there, the backup and the state file count otherwise.
  {
    sqlite3 -separator $'\t' "$db" "SELECT 'db', coalesce(p.hand_over_key, '#' || p.pallet_number), e.code_text,
                                            e.package_count FROM pallet_entries e JOIN pallets p USING (pallet_number)"
    for n in $(jq -r '.pallets[] | select(has("problem") | not) | .number' "$work/outbox.json"); do
      "$cli" outbox show "$n" --state "$state" | entries_of outbox
    done
    # A file that does not load is counted above; what it still shows counts here.
    for file in "$backup" "$state"; do
      [ -e "$file" ] || continue
      { "$cli" state show "$file" 2>/dev/null || true; } | entries_of "$([ "$file" = "$state" ] && echo state || echo backup)"
    done
  } >"$work/kept.tsv"
  touch "$acks"
  awk -F'\t' '!seen[$1 FS $3]++ { n[$1]++ } END { for (c in n) print c "\t" n[c] }' "$acks" >"$work/acknowledged.tsv"
  awk -F'\t' -v OFS='\t' '
    FILENAME == ARGV[1] { if ($1 == "db") db[$2] = 1; else if ($1 == "outbox") box[$2] = 1; rows[NR] = $0; next }
    { acked[$1] = $2 }
    END {
      for (i in rows) {
        split(rows[i], f, "\t")
        if (f[1] == "outbox" && (f[2] in db)) continue
        if ((f[1] == "backup" || f[1] == "state") && f[2] != "" && ((f[2] in db) || (f[2] in box))) continue
        kept[f[3]] += f[4]
      }
      for (c in acked) if (acked[c] > kept[c] + 0) print c, acked[c], kept[c] + 0
    }' "$work/kept.tsv" "$work/acknowledged.tsv" >"$work/missing.tsv"
  missing=$(awk -F'\t' '{ m += $2 - $3 } END { print m + 0 }' "$work/missing.tsv")
  if [ "$missing" -gt 0 ]; then
    cp "$work/missing.tsv" "$work/missing.cycle$cycle.tsv"
    echo "cycle $cycle: $missing acknowledged packages are nowhere (code, acknowledged, kept: missing.cycle$cycle.tsv)" >&2
  fi
  missing_total=$missing  # losses stay lost: the latest count is the total

  # --- Nothing is stored twice --------------------------------------------------------------
  read -r dup_keys dup_lists dup_packages < <(sqlite3 -separator ' ' "$db" "
    SELECT
      (SELECT count(*) FROM (SELECT hand_over_key FROM pallets WHERE hand_over_key IS NOT NULL
                             GROUP BY hand_over_key HAVING count(*) > 1)),
      (SELECT count(*) FROM (SELECT list FROM (SELECT pallet_number,
                                                      group_concat(code_text || '*' || package_count, ',') AS list
                                               FROM (SELECT * FROM pallet_entries ORDER BY pallet_number, position)
                                               GROUP BY pallet_number)
                             GROUP BY list HAVING count(*) > 1)),
      (SELECT count(*) FROM (SELECT code_text FROM pallet_entries GROUP BY code_text
                             HAVING count(DISTINCT pallet_number) > 1))")
  if [ "$dup_keys" -gt 0 ] || [ "$dup_lists" -gt 0 ] || [ "$dup_packages" -gt 0 ]; then
    echo "cycle $cycle: stored twice: $dup_keys keys, $dup_lists lists, $dup_packages packages" >&2
  fi

  if [ "$missing" -gt 0 ] || [ "$invalid" -gt "$bad_before" ] || [ "$dup_keys$dup_lists$dup_packages" != 000 ]; then
    failed_cycles+=("$cycle")
  fi
  if [ $((cycle % 10)) -eq 0 ] || [ "$cycle" -eq "$cycles" ]; then
    echo "crash test: $cycle/$cycles cycles, $(acknowledged) packages acknowledged," \
         "$(sqlite3 "$db" 'SELECT count(*) FROM pallets') pallets stored, $((SECONDS)) s"
  fi
done
elapsed=$(($(date +%s) - started))

acknowledged=$(acknowledged)
pallets=$(sqlite3 "$db" 'SELECT count(*) FROM pallets')
waiting=$(jq '.count' "$work/outbox.json")
cat <<EOF
Crash test: $cycles cycles in $elapsed s
  kills at random moments:          $kills
  kills in the hand-over window:    $window_kills
  stations that stalled:            $stalls
  stations that ended by themselves: $odd_exits
  packages acknowledged:            $acknowledged
  packages missing:                 $missing_total
  pallets stored:                   $pallets (waiting in the outbox: $waiting)
  pallets stored twice (key):       $dup_keys
  pallets stored twice (entries):   $dup_lists
  packages on two pallets:          $dup_packages
  invalid or set-aside files:       $invalid
  database integrity failures:      $integrity_failures
EOF
if [ "$missing_total" -gt 0 ] || [ "$invalid" -gt 0 ] || [ "$dup_keys" -gt 0 ] || [ "$dup_lists" -gt 0 ] \
   || [ "$dup_packages" -gt 0 ] || [ "$integrity_failures" -gt 0 ] || [ "$stalls" -gt 0 ] || [ "$odd_exits" -gt 0 ]; then
  echo "FAILED (cycles ${failed_cycles[*]:-none}); everything is kept in $work" >&2
  exit 1
fi
echo "passed"
[ -n "${TESSANO_CRASH_DIR:-}" ] || rm -rf "$work"
