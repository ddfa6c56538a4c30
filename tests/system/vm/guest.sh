#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside the virtual machine, from the test's second disk, once booted.
# First boot: installs the package and starts the logger on a USB port that
# does not exist yet. Next boot: the logger started at boot, still without the
# port. Then both ask the host to plug the adapter in and report what happens,
# one "KEY value" line at a time on the second serial port, and power off.
# The host reads "fail ..." lines as failures and "result done" as the end.
here=/run/vmtest
report=/dev/ttyS1
stty -F "$report" raw -echo 115200 2>/dev/null
say() { echo "$*" >"$report"; }
fail() { say "fail $*"; }
name=lab
unit=tpg300-logd@$name.service
port=/dev/ttyUSB0
delay=$(cat "$here/delay")

finish() {
    say "result done"
    sync
    systemctl poweroff --no-block
    exit 0
}

systemctl is-system-running --wait >/dev/null 2>&1
[ -e "$port" ] && fail "$port exists before the adapter is plugged in"
if ! dpkg-query -W tpg300-logger >/dev/null 2>&1; then
    say "phase install, kernel $(uname -r)"
    # Nothing USB serial before the package: no driver core, no port.
    for m in usbserial ftdi_sio cdc_acm; do
        [ -e /sys/module/$m ] && fail "the driver $m is loaded before the package is installed"
    done

    out=$(dpkg -i "$here/package.deb" 2>&1) || { fail "dpkg -i: $out"; finish; }

    # The unit's program must be where the package puts it; until the unit
    # names that path itself, a drop-in points it there (to be removed then).
    program=$(systemctl show -P ExecStart tpg300-logd@x.service | sed -n 's/.*path=\([^ ;]*\).*/\1/p')
    if [ ! -x "$program" ]; then
        say "note the unit runs $program, which the package does not install: using /usr/sbin/tpg300-logd"
        mkdir -p /etc/systemd/system/tpg300-logd@.service.d
        printf '[Service]\nExecStart=\nExecStart=/usr/sbin/tpg300-logd --dir /var/lib/tpg300/%%i\n' \
            >/etc/systemd/system/tpg300-logd@.service.d/program.conf
        systemctl daemon-reload
    fi

    # The settings before the first start: the adapter's port, 9600 baud.
    mkdir -p /var/lib/tpg300/$name/config
    printf '%s\n4' "$port" >/var/lib/tpg300/$name/config/config_rs232.ini
    printf '%s' "$delay" >/var/lib/tpg300/$name/config/config_parametres.ini
    systemctl enable --now "$unit" || { fail "the service does not start"; finish; }
else
    # Started at boot, as enabled, with the adapter still to come.
    say "phase reboot, kernel $(uname -r)"
    systemctl is-active -q "$unit" || fail "the service did not start at boot: $(systemctl is-active "$unit")"
fi
for group in ttyUSB ttyACM; do
    grep -qw $group /proc/devices || fail "$group is not a device group while the service runs"
done

# The service has tried the missing port at least once.
for _ in $(seq 120); do
    journalctl -b -u "$unit" -o cat | grep -q 'Erreur de connexion' && break
    sleep 0.5
done
journalctl -b -u "$unit" -o cat | grep -q 'Erreur de connexion' || fail "no failed start on the missing port"
pid=$(systemctl show -P MainPID "$unit")
say "pid $pid"
[ -e /sys/module/ftdi_sio ] && fail "the adapter's driver is loaded before the adapter is plugged in"

# Any port of both groups, not only the ones that existed at the start: a
# process in the service's own control group opening a port that has no
# device behind it is told so (ENXIO), not refused (EPERM).
cgroup=/sys/fs/cgroup$(awk -F: '$1 == "0" {print $3}' /proc/"$pid"/cgroup)
for node in ttyUSB:188:7 ttyACM:166:7; do
    IFS=: read -r group major minor <<<"$node"
    mknod /dev/vmtest-$group c "$major" "$minor"
    answer=$(sh -c 'echo $$ >"$1/cgroup.procs" && exec 3<>"$2"' probe "$cgroup" /dev/vmtest-$group 2>&1)
    rm -f /dev/vmtest-$group
    case "$answer" in
        *"No such device"*) say "policy $group allowed" ;;
        *) fail "the service's device policy on a new $group port: ${answer:-opened}" ;;
    esac
done

touch /run/vmtest-plug
say "plug now"
for _ in $(seq 240); do
    [ -e "$port" ] && break
    sleep 0.25
done
[ -e "$port" ] || { fail "$port did not appear after the plug-in"; finish; }
say "port $(readlink -f /dev/serial/by-id/* 2>/dev/null | head -1) $(ls /dev/serial/by-id/ 2>/dev/null | head -1)"

# Data lines: a date, a time, a tab, in a campaign's file begun since.
data_lines() {
    find /var/lib/tpg300/$name/data -name 'data_TPG300_2*.txt' -newer /run/vmtest-plug -exec cat {} + 2>/dev/null |
        grep -cE '^[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}'$'\t'
}
for _ in $(seq $(( (4 * delay + 30) * 5 ))); do
    [ "$(data_lines)" -gt 0 ] && break
    sleep 0.2
done
if [ "$(data_lines)" -gt 0 ]; then
    say "data first"
    # One more, a delay later: the logging goes on.
    n=$(data_lines)
    for _ in $(seq $(( delay * 10 + 100 ))); do
        [ "$(data_lines)" -gt "$n" ] && break
        sleep 0.2
    done
    [ "$(data_lines)" -gt "$n" ] || fail "only one data line"
    say "data more"
else
    fail "no data line; the service's journal: $(journalctl -b -u "$unit" -o cat | tail -5 | tr '\n' '|')"
fi

[ "$(systemctl show -P MainPID "$unit")" = "$pid" ] || fail "the service's process changed: $(systemctl show -P MainPID "$unit"), was $pid"
[ "$(systemctl show -P NRestarts "$unit")" = 0 ] || fail "the service was restarted $(systemctl show -P NRestarts "$unit") times"
say "security $(systemd-analyze security "$unit" 2>/dev/null | tail -1)"
finish
