#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine with COM1 served by the Linux simulator:
#   with-sim.sh TPG300-SIM [SIM OPTIONS...] -- PROGRAM.exe [ARGS...]
# The simulator's pty is what COM1 stands for (wine-run.sh maps it); the
# simulator and the Wine session of the prefix end with the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sim=$1
shift
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
[ "${1:-}" = -- ] && shift
[ -x "$sim" ] || { echo "SKIP: no Linux simulator at $sim (build the Linux build first)"; exit 77; }
command -v wine >/dev/null || { echo "SKIP: wine is not installed (scripts/setup.sh windows)"; exit 77; }

prefix=${TPG300_WINEPREFIX:-${TMPDIR:-/tmp}/tpg300-wine-$(id -u)}
work=$(mktemp -d "${TMPDIR:-/tmp}/tpg300-withsim.XXXXXX")
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$sim" --link "$work/tty" "${options[@]}" >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/tty" ] && break; sleep 0.1; done
[ -e "$work/tty" ] || { cat "$work/sim.log"; echo "the simulator made no pty"; exit 1; }
export TPG300_COM1=$work/tty
status=0
"$here/wine-run.sh" "$@" || status=$?
exit "$status"
