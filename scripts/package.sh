#!/usr/bin/env bash
# Builds the Debian package of a line PC: a Release build in build-pkg/ without tests and
# benchmarks, with Debian's hardening flags, packed by CPack, then checked by lintian.
# Lintian errors fail the script; its warnings are listed (and kept in build-pkg/lintian.txt).
# The package's path is the last line of the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >&2
umask 022

build=build-pkg
# Debian's flags (-O2 and hardening) in place of CMake's Release -O3, at which g++ 12 warns
# falsely about overlapping copies inside std::string.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTESSANO_TESTS=OFF -DTESSANO_BENCH=OFF \
  -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build "$build" -j "$(nproc)" >&2
rm -f "$build"/tessano_*.deb
(cd "$build" && cpack -G DEB >&2)
deb=$(ls "$build"/tessano_*.deb)

echo "== lintian $deb" >&2
status=0
lintian --tag-display-limit 0 --display-info "$deb" >"$build/lintian.txt" 2>&1 || status=$?
cat "$build/lintian.txt" >&2
errors=$(grep -c '^E:' "$build/lintian.txt" || true)
warnings=$(grep -c '^W:' "$build/lintian.txt" || true)
echo "lintian: $errors errors, $warnings warnings" >&2
if [ "$errors" -ne 0 ] || [ "$status" -gt 1 ]; then
  exit 1
fi
echo "$deb"
