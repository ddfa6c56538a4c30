#!/usr/bin/env bash
# Set-up and build, then the logger's benchmark against the simulated
# controller; writes bench/results.md. BENCH_IDLE_SECONDS sets the idle
# measurement (default 60 s).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TYPE=Release scripts/setup.sh
build/bin/tpg300-bench bench/results.md
