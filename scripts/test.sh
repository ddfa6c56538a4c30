#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up, build, then the whole test suite: the Linux build's, then the
# Windows build's under Wine (scripts/windows.sh; TPG300_NO_WINDOWS=1 leaves
# it out).
set -euo pipefail
cd "$(dirname "$0")/.."
# The package lists add the desktop-entry and metainfo validators, the
# container tools of the system test and the virtual machine of the
# service's hot-plug test.
scripts/setup.sh package system vm
(
    cd build
    ctest --output-on-failure -j"$(( $(nproc) < 4 ? $(nproc) : 4 ))" --timeout 600
)
[ "${TPG300_NO_WINDOWS:-}" = 1 ] || scripts/windows.sh
