#!/usr/bin/env bash
# Runs a command with a throw-away print service (cupsd on a socket in its own folder) and
# three PDF queues of the cups-pdf driver, exported through the variables the tests read:
#   CUPS_SERVER                        the service's socket (libcups and the lp tools use it)
#   TESSANO_TEST_CUPS_QUEUE            a queue that prints into TESSANO_TEST_CUPS_PDF_DIR
#   TESSANO_TEST_CUPS_STOPPED_QUEUE    a paused queue
#   TESSANO_TEST_CUPS_REJECTING_QUEUE  a queue that refuses new jobs
# The service is stopped and everything removed afterwards. Needs root (cupsd and the
# cups-pdf back end run as root, and cups-pdf reads its settings from /etc/cups).
set -euo pipefail

if ! command -v cupsd >/dev/null && [ ! -x /usr/sbin/cupsd ] || [ ! -x /usr/lib/cups/backend/cups-pdf ] \
   || [ "$(id -u)" -ne 0 ]; then
  echo "CUPS with cups-pdf not installed, or not root; print-service tests will be skipped." >&2
  exec "$@"
fi

dir=$(mktemp -d /tmp/tessano-cups.XXXXXX)
chmod 755 "$dir"  # the filters run as lp and read the spool below it
tag=$(basename "$dir" | cut -d. -f2 | tr -cd 'A-Za-z0-9')
queue=TessanoPDF_$tag
mkdir -p "$dir"/{etc/ppd,spool/tmp,state,cache,log,pdf,pdfspool}
chmod 1777 "$dir/pdf" "$dir/pdfspool"
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -f "/etc/cups/cups-pdf-$queue.conf"
  rm -rf "$dir"
}
trap cleanup EXIT

cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
StateDir $dir/state
CacheDir $dir/cache
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice No
User lp
Group lp
SystemGroup root
CONF
cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
# cups-pdf reads the settings of a queue named in its device URI from /etc/cups.
cat >"/etc/cups/cups-pdf-$queue.conf" <<CONF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/pdfspool
Log $dir/log
UserUMask 0022
Grp root
CONF

/usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" &
pid=$!
export CUPS_SERVER=$dir/cups.sock
for _ in $(seq 100); do
  [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1 && break
  sleep 0.1
done
lpstat -r >/dev/null

ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
for q in "$queue" "${queue}_Angehalten" "${queue}_Gesperrt"; do
  lpadmin -p "$q" -E -v "cups-pdf:/$queue" -P "$ppd" 2>/dev/null
done
cupsdisable "${queue}_Angehalten"
cupsreject "${queue}_Gesperrt"

export TESSANO_TEST_CUPS_QUEUE=$queue
export TESSANO_TEST_CUPS_STOPPED_QUEUE=${queue}_Angehalten
export TESSANO_TEST_CUPS_REJECTING_QUEUE=${queue}_Gesperrt
export TESSANO_TEST_CUPS_PDF_DIR=$dir/pdf
set +e
"$@"
rc=$?
set -e
if [ "$rc" -ne 0 ] && [ -f "$dir/log/error_log" ]; then
  echo "== print service log ($dir/log/error_log)" >&2
  tail -n 30 "$dir/log/error_log" >&2
fi
exit $rc
