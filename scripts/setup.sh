#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages the project needs, when they are missing,
# then configures and builds it in build/ (SETUP_NO_BUILD=1: packages only).
set -euo pipefail
cd "$(dirname "$0")/.."

# Package lists: base.txt always, then one list per extra name given
# (scripts/packages/NAME.txt), e.g. "setup.sh fuzz".
packages=()
for list in base "$@"; do
    while read -r p; do
        case "$p" in ''|'#'*) ;; *) packages+=("$p") ;; esac
    done <"scripts/packages/$list.txt"
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    # As root, apt-get itself; otherwise through sudo, and without sudo (a
    # Debian installed with a root password has none) the line to run as root.
    if [ "$(id -u)" -eq 0 ]; then
        sudo=()
    elif command -v sudo >/dev/null; then
        sudo=(sudo)
    else
        line="apt-get install --no-install-recommends ${missing[*]}"
        cat >&2 <<EOF
Missing Debian packages: ${missing[*]}
Installing them needs root, and sudo is not installed. As root, run:

    $line

for example with: su -c 'apt-get update && $line'
then run $0 again.
EOF
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    # sudo resets the environment: the variable goes through env.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ "${SETUP_NO_BUILD:-}" = 1 ] && exit 0

werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DTPG300_WERROR="$werror" ${SETUP_CMAKE_ARGS:-} >/dev/null
cmake --build build -j"$(nproc)"
