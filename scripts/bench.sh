#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up and Release build, then the logger's benchmark against the simulated
# controller under a virtual X server (about 8 minutes); replaces the logger's
# section of bench/results.md. Arguments go to tpg300-bench, for example
#   scripts/bench.sh --only files        a cycle's file writes alone (printed only)
#   scripts/bench.sh --runs 10 --idle-seconds 60
# BENCH_IDLE_SECONDS sets the idle measurement too (default 30 s).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TYPE=Release SETUP_CMAKE_ARGS=-DTPG300_BENCHMARKS=ON scripts/setup.sh bench
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" build/bin/tpg300-bench "$@"
