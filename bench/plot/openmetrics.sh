#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The history export on a generated year of 5-second readings (6.3 million
# lines): `tpg300-plot FILE --openmetrics OUT --controller NAME` as a whole
# process, its wall time and peak resident memory (/usr/bin/time -v), RUNS
# runs (5), page cache warm. PROMTOOL=1 also times one import of the export by
# promtool. Writes the "History export benchmark" section of bench/results.md.
# LINES_IN_FILE changes the file's length, BUILD the build directory, OUT_DIR
# where the export is written (the file system under test; a temporary folder
# by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
runs=${RUNS:-5}
lines=${LINES_IN_FILE:-6307200}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTPG300_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target tpg300-plot tpg300-plot-sample -j4 >/dev/null
tmp=$(mktemp -d)
out_dir=${OUT_DIR:-$tmp}
trap 'rm -rf "$tmp" "$out_dir/history.om" "$out_dir/blocks"' EXIT
file=$tmp/data_TPG300_2009-06-15_14-03-27.txt
"$build/bin/tpg300-plot-sample" --lines "$lines" "$file"
out=$out_dir/history.om

# min / median / max of the numbers on standard input, to one or two decimals.
stats() { sort -n | awk -v f="${1:-%.1f}" '{v[NR]=$1} END {printf f " | " f " | " f, v[1], v[int((NR+1)/2)], v[NR]}'; }

: >"$tmp/s"; : >"$tmp/mb"
load=$(cut -d' ' -f1 /proc/loadavg)
for _ in $(seq "$runs"); do
    cat "$file" >/dev/null
    rm -f "$out"
    /usr/bin/time -v "$build/bin/tpg300-plot" "$file" --openmetrics "$out" --controller gauge-hall-a \
        2>"$tmp/time" >/dev/null || { cat "$tmp/time" >&2; exit 1; }
    sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$tmp/time" \
        | awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }' >>"$tmp/s"
    sed -n 's/.*Maximum resident set size (kbytes): //p' "$tmp/time" | awk '{print $1 / 1024}' >>"$tmp/mb"
done
size_mb=$(( $(stat -c %s "$out") / 1000000 ))
samples=$(grep -vc '^#' "$out")
pressure=$(grep -c '^tpg300_pressure{' "$out")

rows=("| export of the year, whole process (s) | $(stats '%.2f' <"$tmp/s") | < 10 s |"
      "| peak resident memory (MB) | $(stats <"$tmp/mb") | < 300 MB |")
promtool_note="promtool's import not timed (PROMTOOL=1 does)."
if [ "${PROMTOOL:-0}" = 1 ]; then
    /usr/bin/time -v promtool tsdb create-blocks-from openmetrics --max-block-duration=486h -q "$out" "$out_dir/blocks" \
        2>"$tmp/ptime" >/dev/null || { cat "$tmp/ptime" >&2; exit 1; }
    p_s=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$tmp/ptime" \
        | awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; printf "%.0f", s }')
    p_mb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$tmp/ptime" | awk '{printf "%.0f", $1 / 1024}')
    promtool_note="\`promtool tsdb create-blocks-from openmetrics --max-block-duration=486h\` on the export, once:
$p_s s, peak resident memory $p_mb MB, $(ls "$out_dir/blocks" | wc -l) blocks, $(( $(du -sm "$out_dir/blocks" | cut -f1) )) MB."
fi

section=$(cat <<MD
# History export benchmark

$(date -u '+%Y-%m-%d %H:%M'), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1) ($(nproc) logical cores), linux $(uname -r); $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt") build; load average $load when it began.

\`bench/plot/openmetrics.sh\`: a generated year of 5-second readings ($lines lines, $(( $(stat -c %s "$file") / 1000000 )) MB, page cache warm)
exported with \`tpg300-plot FILE --openmetrics OUT --controller gauge-hall-a\`, $runs runs; the export is $size_mb MB,
$samples samples of which $pressure pressures, written to $(df --output=fstype "$out_dir" | tail -n1) (\`/usr/bin/time -v\`).

| measure | min | median | max | target |
|---|---|---|---|---|
$(printf '%s\n' "${rows[@]}")

$promtool_note
MD
)
echo "$section"
results=bench/results.md
# In place of the section if there is one; otherwise before the plot's, which
# bench/plot/run.sh rewrites to the end of the file.
printf '%s\n\n' "$section" >"$tmp/section"
awk -v sectionfile="$tmp/section" '
    function put() { while ((getline l < sectionfile) > 0) print l; done = 1 }
    /^# History export benchmark/ { skip = 1; next }
    skip && /^# / { skip = 0 }
    skip { next }
    /^# Plot benchmark/ && !done { put() }
    { print }
    END { if (!done) { print ""; put() } }' "$results" >"$tmp/results"
cp "$tmp/results" "$results"
sed -i -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$results"
