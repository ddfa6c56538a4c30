#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A QTest of the Windows build run against the installed programs: the setup
# program installed silently into a fresh prefix, then the test, told where
# the installed daemon is (TPG300_INSTALLED_LOGD). The test program itself
# loads the build's DLLs (TPG300_TEST_DLLS); the installed ones load theirs.
# Usage: check_installed_qtest.sh SETUP.exe TEST.exe WORK_DIR
set -euo pipefail
setup=$1 test=$2 work=$3
. "$(dirname "$0")/winetest.sh"
[ -f "$setup" ] || skip "no setup program at $setup"
trap end_prefix EXIT
new_prefix "$work/prefix"
step "install"
install_setup "$setup" 'C:\TPG300'
step "$(basename "$test")"
TPG300_INSTALLED_LOGD='C:\TPG300\tpg300-logd.exe' TPG300_WINDOWS_PREFIX=${TPG300_TEST_DLLS:-} TPG300_QTEST=1 \
    on_wine "$test"
