#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up and build, then the long soak: 100 000 cycles against the simulated
# controller at full speed (about four minutes here, bench/results.md), and
# the idle CPU measured over a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
QTEST_FUNCTION_TIMEOUT=86400000 TPG300_SOAK_CYCLES="${TPG300_SOAK_CYCLES:-100000}" TPG300_SOAK_IDLE_SECONDS="${TPG300_SOAK_IDLE_SECONDS:-60}" \
    QT_QPA_PLATFORM=offscreen build/tests/test_soak
