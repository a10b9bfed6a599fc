#!/usr/bin/env bash
# Installs the Debian packages the station needs to build, test and run.
# Skips apt when every package is already there, so repeated runs are quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-serialport-dev
  libgl-dev libzint-dev libsqlite3-dev libpq-dev libsodium-dev libsystemd-dev libcups2-dev libmodbus-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql sqlite3 jq
  fonts-liberation poppler-utils zbar-tools xvfb x11-utils xauth imagemagick
  cups printer-driver-cups-pdf systemd lintian desktop-file-utils
)
# Node and npm run the label renderer of the tests (tests/tools/zpl-render). A node that came
# with its own npm (not from Debian) is kept: Debian's npm would conflict with it.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
if [ "${TESSANO_FUZZ:-0}" = 1 ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
