# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the packaging tests: a staging install of the build tree in a
# temporary directory that is removed on exit, and the report of a failure.
set -euo pipefail

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# make_deb BUILD_DIR NAME: the build's .deb made by cpack into a temporary
# directory that is removed on exit; sets $stage to it and $deb to the package.
make_deb() {
    stage=$(mktemp -d "${TMPDIR:-/tmp}/tpg300-$2.XXXXXX")
    trap 'rm -rf "$stage"' EXIT
    cpack --config "$1/CPackConfig.cmake" -G DEB -B "$stage" >"$stage/cpack.log" 2>&1 || {
        cat "$stage/cpack.log" >&2
        echo "FAIL: cpack" >&2
        exit 1
    }
    local debs=("$stage"/tpg300-logger_*.deb)
    deb=${debs[0]}
    [ -f "$deb" ] || { echo "FAIL: no package made" >&2; exit 1; }
}

# stage BUILD_DIR: installs into $stage/usr, sets $root to it.
stage() {
    stage=$(mktemp -d "${TMPDIR:-/tmp}/tpg300-stage.XXXXXX")
    trap 'rm -rf "$stage"' EXIT
    root=$stage/usr
    cmake --install "$1" --prefix "$root" >"$stage/install.log" 2>&1 || {
        cat "$stage/install.log" >&2
        echo "FAIL: cmake --install into $root" >&2
        exit 1
    }
}

# finish: the exit status of the test.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
