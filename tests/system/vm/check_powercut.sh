#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Power cuts under the service: the Debian 12 virtual machine of the hot-plug
# test, this build's package installed and tpg300-logd@lab logging from a
# tpg300-sim on this host through QEMU's USB serial adapter, ended with
# SIGKILL again and again (powercut.py says how and what is checked).
# Usage: check_powercut.sh BUILD_DIR [CUTS] (no CUTS: as many as fit in about
# four minutes). TPG300_SIM, TPG300_VM_DEB as for check_hotplug.sh;
# TPG300_VM_REWRITER: the settings rewriter run in the guest;
# TPG300_POWERCUT_SEED: the moments' seed, to run a failure again.
# Exit 77 (skipped) without root, QEMU, mmdebstrap or e2fsprogs.
set -euo pipefail
build=$1
cuts=${2:-0}
sim=${TPG300_SIM:-$build/bin/tpg300-sim}
rewriter=${TPG300_VM_REWRITER:-$build/bin/tpg300-vm-rewriter}
here=$(cd "$(dirname "$0")" && pwd)
cache=${TPG300_VM_CACHE:-/var/cache/tpg300-system-test/vm}

vm_tools="e2fsck debugfs"
. "$here/vmcommon.sh"
[ -x "$rewriter" ] || fail "no settings rewriter: $rewriter"

# The second disk: the package, the guest's script, the rewriter.
mkdir "$run/payload"
cp "${debs[0]}" "$run/payload/package.deb"
cp "$here/guest_powercut.sh" "$run/payload/guest.sh"
cp "$rewriter" "$run/payload/tpg300-vm-rewriter"
mkfs.ext4 -q -L vmtest -d "$run/payload" "$run/payload.img" 64M >/dev/null

python3 "$here/powercut.py" --run "$run" --image "$image" --sim "$sim" --accel "${accel[*]}" \
    --cuts "$cuts" ${TPG300_POWERCUT_SEED:+--seed "$TPG300_POWERCUT_SEED"} ||
    { keep=1; fail "see above; the run's files are kept"; }
