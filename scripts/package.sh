#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up and build, then the Debian package build/tpg300-logger_<version>_<arch>.deb,
# to be installed with: sudo apt install ./build/tpg300-logger_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
# The service unit waits for the daemon's readiness and watchdog: always with systemd.
SETUP_CMAKE_ARGS="${SETUP_CMAKE_ARGS:-} -DTPG300_SYSTEMD=ON" scripts/setup.sh package
cd build
# Only the package being made, so that the install command matches one file.
rm -f tpg300-logger_*.deb
cpack -G DEB
echo "Install it with: sudo apt install ./build/$(ls tpg300-logger_*.deb)"
