#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up and build, then N power cuts under the service in the virtual
# machine (tests/system/vm/check_powercut.sh; about half a minute each under
# QEMU's emulation, less with KVM), ending with their figures: cuts, lines
# checked, lines lost, files damaged. As root.
# Usage: scripts/powercut.sh [N] (default 100); TPG300_POWERCUT_SEED to
# repeat a run's moments.
set -euo pipefail
cd "$(dirname "$0")/.."
cuts=${1:-100}
scripts/setup.sh package vm
TPG300_SIM=build/bin/tpg300-sim TPG300_VM_REWRITER=build/bin/tpg300-vm-rewriter \
    bash tests/system/vm/check_powercut.sh "$PWD/build" "$cuts"
