#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up and a build of the two programs it runs, then the logger on the
# simulated controller: a simulator on a pseudo-terminal, and a working
# directory demo/ whose settings point the logger at it (9600 baud, a
# measurement every 5 seconds). Closing the logger stops the simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
SETUP_NO_BUILD=1 scripts/setup.sh
# Only the logger and the simulator, not the tests and benchmarks, in build/
# like the other scripts (configured there if it is not yet).
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tpg300-logger tpg300-sim

top=$(pwd)
mkdir -p demo/config demo/data
link="$top/demo/ttyTPG300"

build/bin/tpg300-sim --baud 9600 --link "$link" >demo/sim.log 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done

# The settings files hold bare values: port name, line end, baud-rate index
# (4 is 9600); the delay in seconds, no line end.
printf '%s\n4' "$link" >demo/config/config_rs232.ini
printf '5' >demo/config/config_parametres.ini

echo "Simulated controller on $link; data files go to demo/data/."
echo "Press \"Démarrage\" to start a campaign."
cd demo
"$top/build/bin/tpg300-logger" "$@"
