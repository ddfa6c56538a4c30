#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The plot's benchmark on a generated year of 5-second readings (6.3 million
# lines): opening to the first picture with its peak resident memory (page
# cache warm, and cold when this user may drop the caches), `--png` as a whole
# process, then redraws and appended lines in one process. Each figure is the
# min / median / max of RUNS runs (5; 21 for the in-process ones). Writes the
# "Plot benchmark" section of bench/results.md. LINES_IN_FILE changes the
# file's length, BUILD the build directory.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
runs=${RUNS:-5}
lines=${LINES_IN_FILE:-6307200}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTPG300_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target tpg300-plot-bench tpg300-plot tpg300-plot-sample -j"$(nproc)" >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
file=$tmp/data_TPG300_2009-06-15_14-03-27.txt
"$build/bin/tpg300-plot-sample" --lines "$lines" "$file"
export QT_QPA_PLATFORM=offscreen

# min / median / max of the numbers on standard input, to one decimal.
stats() { sort -n | awk '{v[NR]=$1} END {printf "%.1f | %.1f | %.1f", v[1], v[int((NR+1)/2)], v[NR]}'; }
can_drop() { [ -w /proc/sys/vm/drop_caches ]; }
drop() { sync; echo 3 >/proc/sys/vm/drop_caches; }

open_runs() { # $1: cold or warm
    : >"$tmp/open.ms"; : >"$tmp/open.mb"
    for _ in $(seq "$runs"); do
        if [ "$1" = cold ]; then drop; else cat "$file" >/dev/null; fi
        out=$("$build/bin/tpg300-plot-bench" --file "$file" --open-only)
        sed -n 's/^open \([0-9.]*\) ms.*/\1/p' <<<"$out" >>"$tmp/open.ms"
        sed -n 's/.*peak resident \([0-9.]*\) MB.*/\1/p' <<<"$out" >>"$tmp/open.mb"
    done
}

rows=()
open_runs warm
rows+=("| opening to the first picture, warm page cache | $(stats <"$tmp/open.ms") | < 1000 ms |")
rows+=("| peak resident memory after opening | $(stats <"$tmp/open.mb") | < 200 MB |")
if can_drop; then
    open_runs cold
    rows+=("| opening to the first picture, cold page cache | $(stats <"$tmp/open.ms") | (reported) |")
    drop; s=$(date +%s%N); cat "$file" >/dev/null; cold_cat=$(( ($(date +%s%N) - s) / 1000000 ))
    s=$(date +%s%N); cat "$file" >/dev/null; warm_cat=$(( ($(date +%s%N) - s) / 1000000 ))
    cold_note="Cold page cache: \`echo 3 > /proc/sys/vm/drop_caches\` before each run; reading the file alone
takes $cold_cat ms cold and $warm_cat ms warm on this disk (\`cat\`), part of it overlapped by the parsing."
else
    cold_note="Cold page cache not measured: this user may not write /proc/sys/vm/drop_caches."
fi

: >"$tmp/png.ms"
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$build/bin/tpg300-plot" "$file" --png "$tmp/plot.png" 2>"$tmp/png.err"
    echo $(( ($(date +%s%N) - start) / 100000 )) | awk '{print $1 / 10}' >>"$tmp/png.ms"
    [ ! -s "$tmp/png.err" ] || { echo "tpg300-plot --png wrote to standard error:" >&2; cat "$tmp/png.err" >&2; }
done
rows+=("| \`tpg300-plot FILE --png\`, whole process, warm | $(stats <"$tmp/png.ms") | < 1500 ms |")

inproc=$("$build/bin/tpg300-plot-bench" --file "$file" --runs 21)
echo "$inproc"
target() {
    case "$1" in
        redraw*) echo "< 8 ms" ;;
        append*) echo "< 2 ms" ;;
        *) echo "(reported)" ;;
    esac
}
while IFS= read -r line; do
    row=$(awk '/ms \(min, median, max\)$/ {
        name = $1; for (i = 2; i <= NF - 7; ++i) name = name " " $i
        printf "%s|%s|%s|%s", name, $(NF-6), $(NF-5), $(NF-4) }' <<<"$line")
    [ -n "$row" ] || continue
    IFS='|' read -r name lo mid hi <<<"$row"
    rows+=("| $name | $lo | $mid | $hi | $(target "$name") |")
done <<<"$inproc"
legend_only=$(sed -n 's/.*of which \([0-9]*\) changed.*/\1/p' <<<"$inproc")
points=$(sed -n 's/.* \([0-9]*\) points drawn/\1/p' <<<"$inproc")

section=$(cat <<MD
# Plot benchmark

$(date -u '+%Y-%m-%d %H:%M'), $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1) ($(nproc) logical cores), linux $(uname -r); Qt $(qmake6 -query QT_VERSION 2>/dev/null || echo 6); $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt") build.

A generated year of 5-second readings ($lines lines, $(( $(stat -c %s "$file") / 1000000 )) MB): a pump-down, daily and weekly
outages ("-1"), states. Plot 1366x700; a picture is drawn into the plot's pixel buffer as the window draws it.
Opening and \`--png\`: $runs runs each; the others: 21 runs in one process. $cold_note

| measure | min (ms or MB) | median | max | target |
|---|---|---|---|---|
$(printf '%s\n' "${rows[@]}")

The whole year is drawn as $points points. Of the 21 appended lines, $legend_only changed no point of the curves
(they fall in the last pixel column, inside its extremes, and stretch the axis by less than half a pixel): only
the legend, which shows the latest values, was drawn again; the others were drawn whole, which sets the maximum.
MD
)
echo "$section"
results=bench/results.md
if grep -q '^# Plot benchmark' "$results"; then
    sed -i '/^# Plot benchmark/,$d' "$results"
fi
printf '\n%s\n' "$section" >>"$results"
sed -i -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$results"
