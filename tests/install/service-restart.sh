#!/usr/bin/env bash
# The station's user service under a real systemd user manager: a station killed with SIGKILL
# in the middle of a queue is started again by the unit's own Restart= rules and goes on with
# the queue its state file kept; a stop ends it for good, and so does a refused second start
# (exit code 3). Along the way the journal receives the station's events with their fields
# and "tessano-cli journal" reads them back.
#
#   service-restart.sh UNIT STATION CLI   the unit file of the build tree; its ExecStart
#                                         program is replaced by the built STATION
#   service-restart.sh --installed        the installed unit and programs (package test)
#
# systemd is not PID 1 here, so a private mount namespace gets its own /run/systemd, a
# journald and a "systemd --user" instance. Needs root and unshare; exit 77 (skipped) when
# they are missing.
set -euo pipefail

skip() { echo "skipped: $*" >&2; exit 77; }

if [ "${1:-}" != --inside ]; then
  [ "$(id -u)" -eq 0 ] || skip "needs root for its own mount namespace"
  command -v unshare >/dev/null || skip "unshare missing"
  [ -x /lib/systemd/systemd ] && [ -x /lib/systemd/systemd-journald ] || skip "systemd missing"
  unshare -m --propagation private true 2>/dev/null || skip "no mount namespace allowed"
  exec unshare -m --propagation private "$0" --inside "$@"
fi
shift

if [ "${1:-}" = --installed ]; then
  unit_file=/usr/lib/systemd/user/tessano.service
  station=""
  cli=$(command -v tessano-cli)
else
  unit_file=$(readlink -f "$1") station=$(readlink -f "$2") cli=$(readlink -f "$3")
fi
[ -f "$unit_file" ] || { echo "no unit file $unit_file" >&2; exit 1; }

fail() { echo "FAILED: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# --- Private /run/systemd, journal and user manager -------------------------------------
mount -t tmpfs tmpfs /run/systemd 2>/dev/null || { mkdir -p /run/systemd && mount -t tmpfs tmpfs /run/systemd; }
mkdir -p /run/systemd/system /run/log
mount -t tmpfs tmpfs /run/log
# The machine's persistent journal, if it has one, stays untouched.
[ -d /var/log/journal ] && mount -t tmpfs tmpfs /var/log/journal

work=$(mktemp -d /tmp/tessano-service.XXXXXX)
manager="" journald=""
cleanup() {
  set +e
  [ -n "$manager" ] && XDG_RUNTIME_DIR=$work/run systemctl --user stop tessano.service >/dev/null 2>&1
  [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [ -n "$journald" ] && kill "$journald" 2>/dev/null && wait "$journald" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

/lib/systemd/systemd-journald >"$work/journald.log" 2>&1 &
journald=$!
for _ in $(seq 50); do [ -S /run/systemd/journal/socket ] && break; sleep 0.1; done
[ -S /run/systemd/journal/socket ] || fail "journald did not start"

export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/manager-config
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/systemd/user/tessano.service.d"
chmod 700 "$XDG_RUNTIME_DIR"
units=$XDG_CONFIG_HOME/systemd/user
[ "$unit_file" = /usr/lib/systemd/user/tessano.service ] || cp "$unit_file" "$units/tessano.service"

# The unit's ExecStart program, with the demo's options: the simulated line feeds the queue.
program=$(sed -n 's/^ExecStart=//p' "$unit_file" | head -n 1)
case "$program" in /*/tessano) ;; *) fail "ExecStart is not the station: $program" ;; esac
[ -n "$station" ] || station=$program
demo=$work/demo
home=$work/home
mkdir -p "$home/config" "$home/state" "$home/data"
cat >"$units/tessano.service.d/test.conf" <<CONF
[Service]
Environment=QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state XDG_DATA_HOME=$home/data
ExecStart=
ExecStart=$station --demo --demo-dir $demo --demo-pace 500 --demo-pallets 0
CONF

/lib/systemd/systemd --user >"$work/manager.log" 2>&1 &
manager=$!
for _ in $(seq 100); do
  state=$(systemctl --user is-system-running 2>/dev/null || true)
  case "$state" in running|degraded) break ;; esac
  sleep 0.1
done
case "$state" in running|degraded) ;; *) cat "$work/manager.log" >&2; fail "user manager not running ($state)" ;; esac

show() { systemctl --user show -p "$1" --value tessano.service; }
# The package codes of the state file's stack, one a line.
codes() { "$cli" state show "$demo/Tessano.tsn" 2>/dev/null | sed -n 's/.*"codeText": "\([0-9]*\)".*/\1/p'; }
wait_for() {  # wait_for SECONDS CONDITION...
  local seconds=$1; shift
  for _ in $(seq $((seconds * 4))); do "$@" && return 0; sleep 0.25; done
  return 1
}
queue_has() { [ "$(codes | wc -l)" -ge "$1" ]; }
new_station() { local pid; pid=$(show MainPID); [ "$pid" != 0 ] && [ "$pid" != "$1" ]; }

# --- A station killed mid-queue comes back and goes on with that queue ------------------
systemctl --user start tessano.service || { systemctl --user status tessano.service >&2; fail "unit did not start"; }
wait_for 90 queue_has 3 || { journalctl --no-pager -n 30 >&2; fail "the queue did not fill"; }
first=$(show MainPID)
kill -KILL "$first"
wait_for 10 test ! -d "/proc/$first" || fail "station $first survived SIGKILL"
codes >"$work/before"
[ -s "$work/before" ] || fail "the state file lost its queue at the kill"
pass "killed station $first with $(wc -l <"$work/before") packages in its queue"

wait_for 20 new_station "$first" || fail "the station was not started again"
[ "$(show NRestarts)" = 1 ] || fail "NRestarts is $(show NRestarts), not 1"
pass "restarted by the unit as $(show MainPID) ($(show Restart), after $(show RestartUSec))"

grows() {
  codes >"$work/after"
  [ "$(wc -l <"$work/after")" -gt "$(wc -l <"$work/before")" ] &&
    [ "$(head -n "$(wc -l <"$work/before")" "$work/after")" = "$(cat "$work/before")" ]
}
wait_for 60 grows || { diff "$work/before" "$work/after" >&2 || true; fail "the restarted station did not go on with the queue"; }
pass "the restarted station kept the $(wc -l <"$work/before") packages and went on to $(wc -l <"$work/after")"

# --- A stop (SIGTERM) ends the station for good ------------------------------------------
systemctl --user stop tessano.service
[ "$(show ActiveState)" = inactive ] || fail "after stop: $(show ActiveState)"
[ "$(show ExecMainStatus)" = 0 ] || fail "the station ended with $(show ExecMainStatus) on SIGTERM"
sleep 3
[ "$(show ActiveState)" = inactive ] || fail "a stopped station was started again"
pass "stopped in order (exit 0) and not restarted"

# --- A refused second start (exit code 3) is not restarted -------------------------------
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state \
  XDG_DATA_HOME=$home/data "$station" --demo --demo-dir "$demo" --demo-pace 60000 >"$work/first.log" 2>&1 &
manual=$!
wait_for 30 test -S "$XDG_RUNTIME_DIR/tessano.sock" || fail "the manual station did not come up"
echo "Environment=TESSANO_TEST_AUTOCLOSE=1" >>"$units/tessano.service.d/test.conf"
systemctl --user daemon-reload
systemctl --user reset-failed tessano.service 2>/dev/null || true
systemctl --user start tessano.service
gone() { [ "$(show ActiveState)" != active ] && [ "$(show ActiveState)" != activating ]; }
wait_for 30 gone || fail "the second station did not end"
sleep 4  # longer than RestartSec
[ "$(show ExecMainStatus)" = 3 ] || fail "the second station ended with $(show ExecMainStatus), not 3"
[ "$(show NRestarts)" = 0 ] || fail "a refused start was restarted $(show NRestarts) times"
kill "$manual"; wait "$manual" || true
pass "a second station ends with 3 and is not restarted"

# --- The journal holds the events with their fields ---------------------------------------
# The unit started the station twice; its third start was refused.
starts=$(journalctl --no-pager -o json SYSLOG_IDENTIFIER=tessano CATEGORY=tessano.app | grep -c 'gestartet' || true)
[ "$starts" = 2 ] || fail "journal: $starts starts, expected 2"
journalctl --no-pager -o json SYSLOG_IDENTIFIER=tessano CATEGORY=tessano.app PRIORITY=4 | grep -q 'Start abgelehnt' \
  || fail "journal: the refused start is missing"
journalctl --no-pager -o json SYSLOG_IDENTIFIER=tessano CATEGORY=tessano.db | grep -q '"DEVICE"' \
  || fail "journal: no database event with its DEVICE field"
"$cli" journal --since today >"$work/journal.txt"
grep -q ' I tessano.app: Tessano .* gestartet STATION=' "$work/journal.txt" || { cat "$work/journal.txt" >&2; fail "tessano-cli journal"; }
pass "journal: $starts starts, fields, and tessano-cli journal reads them ($(wc -l <"$work/journal.txt") lines):"
grep -v '^    ' "$work/journal.txt" | head -n 25
echo "service restart: all checks passed"
