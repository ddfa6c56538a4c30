#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole campaign of the Windows daemon, as installed by the setup program,
# on COM1 under Wine, served by the Linux simulator through a pty; beside it
# the Linux daemon on its own simulator with the same script. Their data
# files and current-values files hold the same text, times aside; the
# Windows ones end their lines in CR LF and are in the Windows code page
# (cp1252 here). The Windows daemon's HTTP endpoint answers its metrics.
# Usage: check_campaign_daemon.sh SETUP.exe LINUX_BUILD WORK_DIR
set -euo pipefail
setup=$1 linux=$2 work=$3
. "$(dirname "$0")/winetest.sh"
[ -f "$setup" ] || skip "no setup program at $setup"
sim=$linux/bin/tpg300-sim logd=$linux/bin/tpg300-logd
[ -x "$sim" ] && [ -x "$logd" ] || skip "no Linux build at $linux (tpg300-sim, tpg300-logd)"
command -v iconv >/dev/null || skip "iconv is missing"

# The simulator's script: the controller's values, fixed, and its pressures.
script=(--set PNR=A1B2-03 --set PA1=0,1.2345E-02 --set PA2=0,5.0000E-05
        --set PB1=1,0.0000E+00 --set PB2=5,0.0000E+00)
cycles=3 delay=5 header=19

rm -rf "$work"
mkdir -p "$work/linux/data" "$work/linux/config" "$work/windows/data" "$work/windows/config"
linux_pid=
cleanup() {
    [ -n "$linux_pid" ] && kill "$linux_pid" 2>/dev/null
    for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    end_prefix
}
trap cleanup EXIT
new_prefix "$work/prefix"
step "install"
install_setup "$setup" 'C:\TPG300'

# The same settings, each naming its own port (rate index 4: 9600 baud).
printf '%s\n4' "$work/linux/tty" >"$work/linux/config/config_rs232.ini"
printf 'COM1\r\n4' >"$work/windows/config/config_rs232.ini"
printf '%s' "$delay" | tee "$work/linux/config/config_parametres.ini" >"$work/windows/config/config_parametres.ini" >/dev/null

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')

step "the Linux daemon and the Windows one, each on its simulator"
"$sim" --link "$work/linux/tty" "${script[@]}" >"$work/linux/sim.log" 2>&1 &
wait_for test -e "$work/linux/tty" || fail "the Linux simulator made no pty"
LANG=C.UTF-8 "$logd" --dir "$work/linux" >"$work/linux/monitor.txt" 2>&1 &
linux_pid=$!
# The Windows daemon as the Start menu's program would run: from its folder,
# on its own DLLs; only the test platform's serial line is added
# (wine-run.sh: the launcher with the comm-event fix, the pty shim).
serial_line "$here/with-sim.sh" "$sim" "${script[@]}" -- 'C:\TPG300\tpg300-logd.exe' \
    --dir "$(windows_path "$work/windows")" --http "127.0.0.1:$port" >"$work/windows/monitor.txt" 2>&1 &

data_file() { ls "$1"/data/data_TPG300_2*.txt 2>/dev/null | head -n 1; }
has_lines() { local f; f=$(data_file "$1") && [ -n "$f" ] && [ "$(wc -l <"$f")" -ge $((header + cycles)) ]; }
WAIT_SECONDS=180 wait_for has_lines "$work/linux" || fail "the Linux campaign wrote no $cycles lines"
WAIT_SECONDS=180 wait_for has_lines "$work/windows" || {
    cat "$work/windows/monitor.txt" >&2; fail "the Windows campaign wrote no $cycles lines"; }

step "the Windows daemon's HTTP endpoint"
metrics=$(curl -sf --max-time 10 "http://127.0.0.1:$port/metrics") || fail "no metrics from the Windows daemon"
grep -q '^tpg300_' <<<"$metrics" || fail "the metrics hold no tpg300_ family: $metrics"
grep -E '^tpg300_pressure[^ ]*circuit="A1"[^ ]* 0\.012345' <<<"$metrics" >/dev/null ||
    fail "A1's pressure is not 1.2345E-02 in the metrics: $(grep A1 <<<"$metrics")"

kill "$linux_pid"; wait "$linux_pid" 2>/dev/null || true; linux_pid=
end_prefix

step "the same files, times aside"
# Time fields: the start moment after " : " on the first line; each data
# line's date and elapsed seconds (its first two fields).
without_times() {
    awk -v header="$header" -v cycles="$cycles" '
        NR == 1 { sub(/ : .*/, "") }
        NR > header { sub(/^[^\t]*\t[^\t]*\t/, "") }
        NR <= header + cycles { print }'
}
windows_text() { # CR LF on every line, the code page to UTF-8
    local f=$1 lines crlf
    lines=$(wc -l <"$f")
    crlf=$(grep -c $'\r$' "$f" || true)
    [ "$lines" -eq "$crlf" ] || fail "$(basename "$f"): $crlf of $lines lines end in CR LF"
    if LC_ALL=C grep -q $'\xc3[\x80-\xbf]' "$f"; then fail "$(basename "$f") is in UTF-8, not the code page"; fi
    iconv -f CP1252 -t UTF-8 "$f" | tr -d '\r'
}
lf=$(data_file "$work/linux") wf=$(data_file "$work/windows")
grep -q $'\r' "$lf" && fail "the Linux data file has CR"
diff <(without_times <"$lf") <(windows_text "$wf" | without_times) || fail "the data files differ"
if LC_ALL=C grep -q $'\xe9' "$wf"; then echo "é written as cp1252 0xE9"; fi
lc=$work/linux/data/data_TPG300_current.txt wc=$work/windows/data/data_TPG300_current.txt
diff <(tail -n +2 "$lc") <(windows_text "$wc" | tail -n +2) || fail "the current-values files differ"
diff <(head -n 1 "$lc" | cut -f1-2) <(windows_text "$wc" | head -n 1 | cut -f1-2) ||
    fail "the current-values files' first lines differ"
echo "Windows campaign: $(wc -l <"$wf") lines, the Linux campaign's, times aside"
