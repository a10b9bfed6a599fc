#!/usr/bin/env bash
# CI: builds the Debian package (scripts/package.sh, lintian included), installs it as a line
# PC gets it, and runs what was installed: --version and --help, a state file check, a short
# offscreen demo from the installed files, and the user service's restart of a killed
# station. The package is removed again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

fail() { echo "FAILED: $*" >&2; exit 1; }

deb=$(scripts/package.sh | tail -n 1)
[ -f "$deb" ] || fail "no package built"
echo "== package $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,/Description:/p'

# What the installation writes into a home folder (it must write nothing there).
homes=("$HOME/.local/share/applications" "$HOME/.local/share/mime" "$HOME/.local/share/icons"
       "$HOME/.config/Qorm" "$HOME/.local/state/Qorm" "$HOME/.config/systemd/user")
stamp=$(mktemp)
work=$(mktemp -d /tmp/tessano-ci-package.XXXXXX)
trap 'rm -rf "$work" "$stamp"' EXIT
apt-get install -y --reinstall -o DPkg::Lock::Timeout=600 "./$deb"
for dir in "${homes[@]}"; do
  [ -z "$(find "$dir" -newer "$stamp" 2>/dev/null | head -n 1)" ] || fail "installing wrote into $dir"
done

echo "== installed files"
for f in /usr/bin/tessano /usr/bin/tessano-cli /usr/lib/tessano/plugins/libpopup.so \
         /usr/lib/tessano/plugins/libZusatzZettel.so /usr/lib/tessano/tessano-session \
         /usr/lib/systemd/user/tessano.service /usr/share/tessano/autostart/tessano.desktop \
         /usr/share/applications/tessano.desktop /usr/share/mime/packages/tessano.xml \
         /usr/share/icons/hicolor/64x64/apps/tessano.png /usr/share/man/man1/tessano.1.gz \
         /usr/share/man/man1/tessano-cli.1.gz /usr/share/doc/tessano/copyright; do
  [ -e "$f" ] || fail "missing: $f"
done
# Every tool with an install() rule is in the package, with its manual page and unit if any.
for list in tools/*/CMakeLists.txt; do
  name=$(basename "$(dirname "$list")")
  grep -q 'install(TARGETS' "$list" || continue
  [ -x "/usr/bin/$name" ] || fail "tool $name not installed"
  [ ! -f "docs/man/$name.1" ] || [ -f "/usr/share/man/man1/$name.1.gz" ] || fail "manual page of $name not installed"
  [ ! -f "tools/$name/$name.service" ] || [ -f "/usr/lib/systemd/system/$name.service" ] || fail "unit of $name not installed"
  echo "tool: $name"
done
desktop-file-validate /usr/share/applications/tessano.desktop /usr/share/tessano/autostart/tessano.desktop
systemd-analyze verify --man=no /usr/lib/systemd/user/tessano.service 2>&1 | grep -v 'Failed to .*\(RuntimeDirectory\|manager\)' || true

echo "== installed programs"
tessano --version
tessano --help >/dev/null
tessano-cli --version
tessano-cli state check tests/fixtures/Tessano.tsn
echo "state check of the fixture: ok"

echo "== offscreen demo from the installed files"
mkdir -p "$work/run" "$work/config" "$work/state" "$work/data"
chmod 700 "$work/run"
status=0
env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
    XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" \
    timeout 300 tessano --demo --demo-dir "$work/demo" --demo-seconds 20 --demo-pace 150 \
    >"$work/demo.log" 2>&1 || status=$?
grep -E 'Tessano-Demo|tessano\.(app|db|print)' "$work/demo.log" | head -n 20 || true
[ "$status" -eq 0 ] || { cat "$work/demo.log" >&2; fail "the demo ended with $status"; }
tickets=$(find "$work/demo/Tickets" -maxdepth 1 -name '*.pdf' | wc -l)
[ "$tickets" -ge 1 ] || fail "the demo printed no ticket"
tessano-cli state check "$work/demo/Tessano.tsn"
! grep -q 'nicht eingebunden\|Tessano box' "$work/demo.log" || fail "the demo could not load a library or showed a message"
echo "demo: exit 0, $tickets ticket PDF(s), valid state file"

echo "== user service: restart of a killed station"
tests/install/service-restart.sh --installed

apt-get remove -y -o DPkg::Lock::Timeout=600 tessano >/dev/null
[ ! -e /usr/bin/tessano ] || fail "removing the package left /usr/bin/tessano"
echo "package test: all checks passed"
