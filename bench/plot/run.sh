#!/usr/bin/env bash
# Builds and runs the plot's benchmark: a generated month of 5-second readings
# (520 000 lines), opened, redrawn and appended to. Arguments go to the
# benchmark (--lines N, --runs N, --file PATH); BUILD names the build directory.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tpg300-plot-bench tpg300-plot -j"$(nproc)" >/dev/null
"$build/bin/tpg300-plot-bench" "$@"

# The program as a whole: start, read, draw and write a PNG, without a window.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bin/tpg300-plot-sample" --lines "${LINES_FOR_EXPORT:-520000}" "$tmp/data_TPG300_2009-06-15_14-03-27.txt"
start=$(date +%s%N)
QT_QPA_PLATFORM=offscreen "$build/bin/tpg300-plot" "$tmp/data_TPG300_2009-06-15_14-03-27.txt" --png "$tmp/plot.png"
echo "tpg300-plot --png on the same month, whole process: $(( ($(date +%s%N) - start) / 1000000 )) ms"
