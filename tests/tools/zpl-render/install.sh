#!/usr/bin/env bash
# Installs the label renderer into its folder in the build tree (exactly the locked version).
# Exit code 77 (skipped) when node or npm is not installed; any other failure fails.
set -euo pipefail
dir=$1
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || {
  echo "node/npm not installed: the label renderer is skipped"
  exit 77
}
cd "$dir"
# Installed already from this very lock file: nothing to do.
if [ -f node_modules/.package-lock.json ] && [ -f node_modules/zpl-renderer-js/package.json ] \
   && [ node_modules/.package-lock.json -nt package-lock.json ]; then
  exit 0
fi
npm ci --no-audit --no-fund --loglevel=error
