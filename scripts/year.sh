#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up and build, then a year of cycles on a virtual clock: 6 307 200 cycles
# at a 5 s delay (TPG300_YEAR_CYCLES, TPG300_YEAR_DELAY_S to change them)
# of the engine, its HTTP history and its alarms against a controller on the
# same virtual time (tests/engine/test_virtualyear.cpp); about ten minutes.
# The data file, about 450 MB, goes to /dev/shm where there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
QTEST_FUNCTION_TIMEOUT=86400000 TPG300_YEAR_CYCLES="${TPG300_YEAR_CYCLES:-6307200}" \
    TPG300_YEAR_DELAY_S="${TPG300_YEAR_DELAY_S:-5}" /usr/bin/time -v build/tests/test_virtualyear
