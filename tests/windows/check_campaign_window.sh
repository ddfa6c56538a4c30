#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole campaign of the Windows window, as installed by the setup program,
# on a virtual X server under Wine: started in the folder its Start-menu
# entry gives it (Documents\tpg300), settings for COM1, "Démarrage" clicked
# with the pointer, COM1 served by the Linux simulator through a pty. Its
# data file holds the text the Linux daemon writes for the same simulator
# script, times aside, in CR LF and the Windows code page.
# Usage: check_campaign_window.sh SETUP.exe LINUX_BUILD WORK_DIR
set -euo pipefail
setup=$1 linux=$2 work=$3
. "$(dirname "$0")/winetest.sh"
[ -f "$setup" ] || skip "no setup program at $setup"
sim=$linux/bin/tpg300-sim logd=$linux/bin/tpg300-logd
[ -x "$sim" ] && [ -x "$logd" ] || skip "no Linux build at $linux (tpg300-sim, tpg300-logd)"
for tool in Xvfb xdotool iconv; do command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup.sh windows)"; done

script=(--set PNR=A1B2-03 --set PA1=0,1.2345E-02 --set PA2=0,5.0000E-05
        --set PB1=1,0.0000E+00 --set PB2=5,0.0000E+00)
cycles=2 delay=5 header=19

rm -rf "$work"
mkdir -p "$work/linux/data" "$work/linux/config"
linux_pid=
cleanup() {
    end_prefix
    # The simulators, the Linux daemon, Xvfb: every job of this test.
    for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT
new_prefix "$work/prefix"
step "install"
install_setup "$setup" 'C:\TPG300'
folder=$(readlink -f "$WINEPREFIX/drive_c/users/$USER/Documents/tpg300")
[ -d "$folder/data" ] || fail "the setup program made no Documents\\tpg300"
printf 'COM1\r\n4' >"$folder/config/config_rs232.ini"
printf '%s' "$delay" >"$folder/config/config_parametres.ini"

step "the Linux daemon on its simulator, for the files to compare with"
printf '%s\n4' "$work/linux/tty" >"$work/linux/config/config_rs232.ini"
printf '%s' "$delay" >"$work/linux/config/config_parametres.ini"
"$sim" --link "$work/linux/tty" "${script[@]}" >"$work/linux/sim.log" 2>&1 &
wait_for test -e "$work/linux/tty" || fail "the Linux simulator made no pty"
LANG=C.UTF-8 "$logd" --dir "$work/linux" >"$work/linux/monitor.txt" 2>&1 &
linux_pid=$!

step "the window on a virtual X server"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
wait_for test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
(cd "$folder" && serial_line "$here/with-sim.sh" "$sim" "${script[@]}" -- 'C:\TPG300\tpg300-logger.exe' \
    >"$work/window.log" 2>&1) &
window=
find_window() { window=$(xdotool search --onlyvisible --name 'TPG300' 2>/dev/null | head -n 1) && [ -n "$window" ]; }
WAIT_SECONDS=90 wait_for find_window || fail "no window appeared: $(tail -n 5 "$work/window.log")"
sleep 2 # laid out and drawn
# "Démarrage" spans the window's width at a third of its height (the form's
# layout); the campaign starting shows that the click met it.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT * 322 / 1000)) click 1

data_file() { ls "$1"/data/data_TPG300_2*.txt 2>/dev/null | head -n 1; }
has_lines() { local f; f=$(data_file "$1") && [ -n "$f" ] && [ "$(wc -l <"$f")" -ge $((header + cycles)) ]; }
WAIT_SECONDS=120 wait_for has_lines "$folder" || {
    import -window root "$work/screen.png" 2>/dev/null || true
    fail "the window's campaign wrote no $cycles lines in Documents\\tpg300\\data (screen: $work/screen.png)"; }
WAIT_SECONDS=120 wait_for has_lines "$work/linux" || fail "the Linux campaign wrote no $cycles lines"
kill "$linux_pid"; wait "$linux_pid" 2>/dev/null || true; linux_pid=
end_prefix

step "the window's files, the Linux daemon's, times aside"
without_times() {
    awk -v header="$header" -v cycles="$cycles" '
        NR == 1 { sub(/ : .*/, "") }
        NR > header { sub(/^[^\t]*\t[^\t]*\t/, "") }
        NR <= header + cycles { print }'
}
wf=$(data_file "$folder") lf=$(data_file "$work/linux")
lines=$(wc -l <"$wf") crlf=$(grep -c $'\r$' "$wf" || true)
[ "$lines" -eq "$crlf" ] || fail "$crlf of the window's $lines lines end in CR LF"
diff <(without_times <"$lf") <(iconv -f CP1252 -t UTF-8 "$wf" | tr -d '\r' | without_times) ||
    fail "the window's data file differs from the Linux daemon's"
echo "window campaign: $lines lines in Documents\\tpg300\\data, the Linux campaign's, times aside"
