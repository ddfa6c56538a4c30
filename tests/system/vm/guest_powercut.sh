#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside the power-cut test's virtual machine, from its second disk, at
# every boot; the host ends the machine with SIGKILL at a moment of its own.
# First boot: installs the package and enables tpg300-logd@lab on the USB
# adapter. Every boot after a cut: the service must have started by itself,
# the campaigns written before the cut must read whole with tpg300-plot, and
# a new campaign must begin. Then it keeps the service busy until the cut:
# the settings and endpoint files rewritten all the time, a reload now and
# then. One "KEY value" line at a time goes to the host on the second serial
# port; "fail ..." lines are failures.
here=/run/vmtest
report=/dev/ttyS1
stty -F "$report" raw -echo 115200 2>/dev/null
say() { echo "$*" >"$report"; }
fail() { say "fail $*"; }
name=lab
unit=tpg300-logd@$name.service
folder=/var/lib/tpg300/$name
port=/dev/ttyUSB0
boot_mark=/run/vmtest-boot

# Files written since this boot began: the service may be quicker than this script.
touch -d "@$(awk '$1 == "btime" {print $2}' /proc/stat)" "$boot_mark"
systemctl is-system-running --wait >/dev/null 2>&1
if ! dpkg-query -W tpg300-logger >/dev/null 2>&1; then
    say "phase install"
    out=$(dpkg -i "$here/package.deb" 2>&1) || { fail "dpkg -i: $out"; say "result done"; exit 0; }
    mkdir -p "$folder/config"
    printf '%s\n4' "$port" >"$folder/config/config_rs232.ini"
    printf '5' >"$folder/config/config_parametres.ini"
    printf '127.0.0.1:19300' >"$folder/config/config_http.ini"
    sync
    systemctl enable --now "$unit" || fail "the service does not start"
else
    say "phase boot"
    systemctl is-active -q "$unit" || fail "the service did not start at boot: $(systemctl is-active "$unit")"
fi
# The campaign can begin once both the service and its port are there: the
# emulated adapter may come seconds after the service at boot.
started=$(systemctl show -P ExecMainStartTimestampMonotonic "$unit")
for _ in $(seq 300); do
    [ -e "$port" ] && break
    sleep 0.1
done
appeared=$(systemctl show -P ActiveEnterTimestampMonotonic dev-ttyUSB0.device)
[ "${appeared:-0}" -gt "$started" ] && started=$appeared
say "delay $(cat "$folder/config/config_parametres.ini")"

# This boot's campaign: a new file, begun within two delays of the service's
# start or of its port's coming, whichever is later.
new=
for _ in $(seq 400); do
    new=$(find "$folder/data" -maxdepth 1 -name 'data_TPG300_2*.txt' -newer "$boot_mark" | sort | head -1)
    [ -n "$new" ] && break
    sleep 0.1
done
if [ -n "$new" ]; then
    # When the file was made, on the clock of the timestamps above: this
    # script itself may come long after it, on a slow emulated machine.
    born=$(stat -c %.3W "$new")
    case "$born" in 0*|-*|'?'*) born=$(stat -c %.3Y "$new") ;; esac
    tenths=$(awk -v born="$born" -v wall="$(date +%s.%N)" -v up="$(cut -d' ' -f1 /proc/uptime)" -v started="$started" \
        'BEGIN { printf "%d", ((born - wall + up) * 1000000 - started) / 100000 }')
    say "campaign ${new##*/} $tenths"
else
    fail "no new campaign file; the journal: $(journalctl -b -u "$unit" -o cat | tail -5 | tr '\n' '|')"
fi

# The campaigns of the boot before: what the plot program and the history
# export read of each, before anything of this boot comes near them. Those of
# earlier boots were read then (the host checks that they never change): only
# files written since the last reading began are read again.
read_mark=/var/lib/tpg300-vmtest-read
cd "$folder/data" 2>/dev/null && for f in data_TPG300_2*.txt; do
    [ -f "$f" ] || continue
    [ "$f" -nt "$boot_mark" ] && continue
    [ -e "$read_mark" ] && [ ! "$f" -nt "$read_mark" ] && continue
    if tpg300-plot "$f" --csv /tmp/read.csv 2>/tmp/read.err; then
        say "csv $f $(( $(wc -l </tmp/read.csv) - 1 ))"
    else
        fail "tpg300-plot --csv $f: $(tr '\n' '|' </tmp/read.err)"
    fi
    if tpg300-plot "$f" --openmetrics /tmp/read.om 2>/tmp/read.err && tail -1 /tmp/read.om | grep -qx '# EOF'; then
        say "om $f $(grep -c '^tpg300_pressure{.*circuit="A1"' /tmp/read.om)"
    else
        fail "tpg300-plot --openmetrics $f: $(tr '\n' '|' </tmp/read.err)"
    fi
done
cd /
touch -r "$boot_mark" "$read_mark"
sync "$read_mark"

# The endpoint answers on one of the two addresses the settings take turns with.
http=
for _ in $(seq 50); do
    for p in 19300 19301; do
        if exec 3<>/dev/tcp/127.0.0.1/$p 2>/dev/null; then
            printf 'GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
            head -1 <&3 | grep -q ' 200 ' && http=$p
            exec 3<&-
        fi
        [ -n "$http" ] && break 2
    done
    sleep 0.2
done
[ -n "$http" ] && say "http $http" || fail "the endpoint does not answer on 19300 or 19301"

# Busy until the cut: the settings rewritten as the dialogs write them, and a
# reload (a new campaign, the settings read again) every few seconds.
by_id=$(ls /dev/serial/by-id/ 2>/dev/null | head -1)
"$here/tpg300-vm-rewriter" "$folder" "$port" "${by_id:+/dev/serial/by-id/}${by_id:-$port}" &
say "running"
while :; do
    sleep $(( 4 + RANDOM % 6 ))
    say "reload"
    systemctl reload "$unit" || fail "reload"
done
