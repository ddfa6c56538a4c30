# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the Wine tests of the setup program and the campaigns (sourced).
# They test what a user gets: tpg300-logger-setup.exe installed silently into
# a Wine prefix of the test's own, its programs run from the installation
# folder with the DLLs installed beside them (no path to the build's).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $(date -u +%H:%M:%S) $*"; }

command -v wine >/dev/null || skip "wine is not installed (scripts/setup.sh windows)"

# A fresh prefix for this test; its Wine session ends with the test.
new_prefix() {
    export TPG300_WINEPREFIX=$1 WINEPREFIX=$1
    wineserver -k 2>/dev/null || true
    rm -rf "$1" "$1.lock" "$1.home"
    # The prefix's documents folder is its own (wine-run.sh: HOME=PREFIX.home).
    export USER=${USER:-$(id -un)}
    unset TPG300_WINDOWS_PREFIX TPG300_QTEST
    # The serial line's tooling only where a test asks for it (serial_line).
    WINELAUNCH=${TPG300_WINELAUNCH:-${WINELAUNCH:-}} PTYSHIM=${TPG300_PTYSHIM:-${PTYSHIM:-}}
    unset TPG300_WINELAUNCH TPG300_PTYSHIM
}
# serial_line COMMAND...: runs it with the test platform's serial line.
serial_line() { TPG300_WINELAUNCH=$WINELAUNCH TPG300_PTYSHIM=$PTYSHIM "$@"; }
end_prefix() { [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true; }

# Runs under Wine as a user would (through wine-run.sh for the prefix, and
# its mapping of COM1).
on_wine() { "$here/wine-run.sh" "$@"; }

# install_setup SETUP.exe WINDOWS_FOLDER [OPTIONS...]: the silent install.
install_setup() {
    local setup=$1 folder=$2
    shift 2
    on_wine "$setup" /S "$@" "/D=$folder" || fail "the setup program failed ($?)"
}

# The Unix path of a Windows path C:\... in the prefix.
unix_path() {
    local p=${1#[Cc]:}
    printf '%s/drive_c%s' "$WINEPREFIX" "${p//\\//}"
}

# Z:\... for a Unix path, as the Windows programs are given folders.
windows_path() { local p; p=$(readlink -f "$1"); printf 'Z:%s' "${p//\//\\}"; }

# wait_for COMMAND... : until it succeeds, at most $WAIT_SECONDS (default 120).
wait_for() {
    local deadline=$(( $(date +%s) + ${WAIT_SECONDS:-120} ))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.5
    done
}
