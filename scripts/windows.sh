#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build: the libraries cross-built from Debian's source packages
# (cached, scripts/windows-deps.sh), the programs and the setup program in
# build-windows/, then its tests under Wine (ctest). The Linux build in build/
# (scripts/setup.sh) gives the simulator and the files to compare with.
# WINDOWS_NO_TESTS=1: build only.
set -euo pipefail
cd "$(dirname "$0")/.."
# Without root, a machine without the Windows tool set skips this build
# (installing it needs root, as the libraries' cache does).
if [ "$(id -u)" -ne 0 ]; then
    while read -r p; do
        case "$p" in ''|'#'*) continue ;; esac
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || {
            echo "SKIP: the Windows build needs $p (as root: scripts/setup.sh windows)"
            exit 0
        }
    done <scripts/packages/windows.txt
fi
SETUP_NO_BUILD=1 scripts/setup.sh windows
status=0
prefix=$(scripts/windows-deps.sh | tail -n 1) || status=$?
if [ "$status" -eq 77 ]; then
    echo "SKIP: the Windows build (its libraries are built as root: scripts/windows-deps.sh)"
    exit 0
fi
[ "$status" -eq 0 ] || exit "$status"

werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DTPG300_WINDOWS_PREFIX="$prefix" -DTPG300_HOST_BUILD_DIR="$PWD/build" \
    -DTPG300_WERROR="$werror" >/dev/null
cmake --build build-windows -j"$(( $(nproc) < 4 ? $(nproc) : 4 ))"
[ "${WINDOWS_NO_TESTS:-}" = 1 ] && exit 0
cd build-windows
ctest --output-on-failure -j"$(( $(nproc) < 4 ? $(nproc) : 4 ))" --timeout 600
