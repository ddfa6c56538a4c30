#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A USB serial adapter plugged in after boot is logged, with no restart: a
# Debian 12 virtual machine (its own kernel, udev and systemd) installs this
# build's package and starts tpg300-logd@lab on /dev/ttyUSB0 before any USB
# serial driver is loaded; then QEMU's emulated USB serial adapter, wired to a
# tpg300-sim on this host, is plugged in through the QEMU monitor, and data
# lines must reach the service's data file within two measurement delays of
# the plug-in, from the same process.
# Usage: check_hotplug.sh BUILD_DIR (TPG300_SIM: the simulator, else the
# build's; TPG300_VM_DEB: a package to test instead of this build's).
# Exit 77 (skipped) without root, QEMU or mmdebstrap.
set -euo pipefail
build=$1
sim=${TPG300_SIM:-$build/bin/tpg300-sim}
here=$(cd "$(dirname "$0")" && pwd)
cache=${TPG300_VM_CACHE:-/var/cache/tpg300-system-test/vm}
delay=5

. "$here/vmcommon.sh"
qemu-img create -q -f qcow2 -b "$image/root.img" -F raw "$run/root.qcow2"

# The second disk: the package, the guest's script and its delay.
mkdir "$run/payload"
cp "${debs[0]}" "$run/payload/package.deb"
cp "$here/guest.sh" "$run/payload/guest.sh"
echo "$delay" >"$run/payload/delay"
mkfs.ext4 -q -L vmtest -d "$run/payload" "$run/payload.img" 64M >/dev/null

qmp() {
    python3 - "$run/qmp.sock" <<'PY'
import json, socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
f = s.makefile("rw")
f.readline()
def call(command, **arguments):
    f.write(json.dumps({"execute": command, "arguments": arguments}) + "\n")
    f.flush()
    while True:
        reply = json.loads(f.readline())
        if "return" in reply or "error" in reply:
            return reply
call("qmp_capabilities")
reply = call("device_add", driver="usb-serial", id="adapter", bus="xhci.0", chardev="controller")
if "error" in reply:
    sys.exit(reply["error"]["desc"])
PY
}

# Waits for a report line starting with $1, up to $2 seconds, QEMU running.
wait_for() {
    local deadline=$(( SECONDS + $2 ))
    while ! tr -d '\r' <"$run/report.log" | grep -q "^$1"; do
        kill -0 "$qemu" 2>/dev/null || return 1
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}
show() {
    echo "--- report"; tr -d '\r' <"$run/report.log"
    echo "--- console (end)"; tr -d '\r' <"$run/console.log" | tail -40
}

# One boot: a controller of its own on a pty of this host, the machine, the
# plug-in when the guest asks for it, the guest's report.
# The first boot installs the package and starts the service by hand; the
# second starts it at boot, as enabled, before any adapter.
boot() {
    local phase=$1 sim_pid started plugged first elapsed report
    rm -f "$run/controller" "$run/qmp.sock"
    "$sim" --link "$run/controller" >"$run/sim-$phase.log" 2>&1 &
    sim_pid=$!
    pids+=($sim_pid)
    for _ in $(seq 100); do [ -e "$run/controller" ] && break; sleep 0.1; done
    [ -e "$run/controller" ] || fail "the simulator made no port: $(cat "$run/sim-$phase.log")"

    : >"$run/report.log"
    qemu-system-x86_64 "${accel[@]}" -m 1024 -smp 2 -nographic -nodefaults -no-reboot \
        -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
        -append "root=/dev/vda rw console=ttyS0 panic=-1 systemd.show_status=0" \
        -drive "file=$run/root.qcow2,if=virtio,format=qcow2" \
        -drive "file=$run/payload.img,if=virtio,format=raw,readonly=on" \
        -device qemu-xhci,id=xhci \
        -chardev "serial,id=controller,path=$(readlink -f "$run/controller")" \
        -serial "file:$run/console-$phase.log" -serial "file:$run/report.log" \
        -qmp "unix:$run/qmp.sock,server=on,wait=off" >"$run/qemu-$phase.log" 2>&1 &
    qemu=$!
    pids+=($qemu)
    ln -sf "console-$phase.log" "$run/console.log"

    started=$SECONDS
    # Generous: a TCG boot on a loaded machine may take minutes.
    wait_for "plug now" 900 || { show; fail "$phase: the guest did not get to the plug-in"; }
    echo "$phase: guest ready after $(( SECONDS - started )) s"
    for _ in $(seq 50); do [ -S "$run/qmp.sock" ] && break; sleep 0.1; done
    plugged=$(date +%s.%N)
    qmp || { show; fail "$phase: device_add"; }
    wait_for "data first" $(( 2 * delay + 120 )) || true
    first=$(date +%s.%N)
    wait_for "result done" 300 || { show; fail "$phase: the guest did not finish"; }
    wait "$qemu" 2>/dev/null || true
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    echo "=== $phase"
    show
    report=$(tr -d '\r' <"$run/report.log")
    grep -q "^phase $phase" <<<"$report" || fail "the guest ran another phase than $phase"
    grep '^fail ' <<<"$report" >&2 && fail "$phase: see the report above"
    grep -q '^data first' <<<"$report" || fail "$phase: no data line from the adapter"
    grep -q '^data more' <<<"$report" || fail "$phase: the logging did not go on"
    # Within two delays of the plug-in, by this host's clock, with a second of
    # slack for the report's own way out of the guest.
    elapsed=$(python3 -c "print(round($first - $plugged, 1))")
    echo "$phase: first data line ${elapsed} s after the plug-in (delay ${delay} s)"
    python3 -c "import sys; sys.exit(0 if $first - $plugged <= 2 * $delay + 1 else 1)" ||
        fail "$phase: the first data line came ${elapsed} s after the plug-in, more than two delays"
    grep '^security' <<<"$report" || true
}

boot install
boot reboot
echo PASS
