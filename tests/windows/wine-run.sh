#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program of the Windows build under Wine: CTest's
# CMAKE_CROSSCOMPILING_EMULATOR, and the Wine tests' runner.
# Usage: wine-run.sh PROGRAM.exe [ARGS...]
#
# Environment (all optional):
#   TPG300_WINEPREFIX       the Wine prefix (made on first use; default one per user)
#   TPG300_WINDOWS_PREFIX   the cross-built libraries: their DLLs are found there
#                           (the installed-program tests leave it unset: the
#                           program then loads the DLLs installed beside it)
#   TPG300_QTEST=1          the program is a QTest: under Wine QTest writes nothing
#                           to a redirected standard output, so its report goes to
#                           a file (-o FILE,txt) that is printed afterwards
#   TPG300_WINELAUNCH       tpg300-winelaunch.exe: the program is started through
#                           it, with the comm-event fix loaded (commeventfix.c)
#   TPG300_PTYSHIM          ptyshim.so, preloaded into Wine (ptyshim.c)
#   TPG300_COM1             a pseudo-terminal that COM1 stands for in this prefix
#
# All of this is test tooling: none of it is part of the setup program.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [ARGS...]" >&2; exit 2; }
program=$1
shift

# Wine names Windows files in the Unix locale's charset: under C or POSIX
# (a login without LANG) "Désinstaller" has no Unix name. C.UTF-8 keeps the
# English of a C locale.
case "$(locale charmap 2>/dev/null)" in
UTF-8) ;;
*) export LC_ALL=C.UTF-8 ;;
esac
export WINEPREFIX=${TPG300_WINEPREFIX:-${TMPDIR:-/tmp}/tpg300-wine-$(id -u)}
export WINEARCH=win64
# The prefix's home, so that its Documents is the test's and not the user's.
export HOME=$WINEPREFIX.home
mkdir -p "$HOME"
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko download prompts, no menu entries on the build machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
command -v wine >/dev/null || { echo "SKIP: wine is not installed (scripts/setup.sh windows)"; exit 77; }

# The prefix is made once, under a lock: tests start in parallel. COM1 is
# mapped in Wine's registry to a link inside the prefix (com1-line), which
# is pointed at the test's pty; Wine's mount manager would reset a link made
# in dosdevices by hand.
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -e "$WINEPREFIX/.tpg300-ready" ]; then
        wine wineboot --init >/dev/null 2>&1 || true
        wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$WINEPREFIX/com1-line" /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.tpg300-ready"
    fi
) 9>"$WINEPREFIX.lock"

# The session's server started here, its output aside: when a test ends
# the session (wineserver -k) it lists its objects on its standard error.
wineserver >/dev/null 2>&1 || true

if [ -n "${TPG300_COM1:-}" ]; then
    ln -sfn "$TPG300_COM1" "$WINEPREFIX/com1-line"
fi
if [ -n "${TPG300_PTYSHIM:-}" ]; then
    export LD_PRELOAD="$TPG300_PTYSHIM${LD_PRELOAD:+:$LD_PRELOAD}"
fi
# The build's own programs find the cross-built DLLs and mingw-w64's C++
# and thread runtimes on Wine's search path.
windows_path() { local p; p=$(readlink -f "$1"); printf 'Z:%s' "${p//\//\\}"; }
if [ -n "${TPG300_WINDOWS_PREFIX:-}" ]; then
    runtime=$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)
    WINEPATH="$(windows_path "$TPG300_WINDOWS_PREFIX/bin");$(windows_path "$(dirname "$runtime")")"
    export WINEPATH="$WINEPATH;$(windows_path /usr/x86_64-w64-mingw32/lib)"
fi

launch=()
[ -n "${TPG300_WINELAUNCH:-}" ] && launch=("$TPG300_WINELAUNCH")

if [ "${TPG300_QTEST:-}" = 1 ]; then
    report=$(mktemp "${TMPDIR:-/tmp}/tpg300-qtest.XXXXXX")
    trap 'rm -f "$report"' EXIT
    status=0
    wine "${launch[@]}" "$program" "$@" -o "Z:$report,txt" </dev/null || status=$?
    cat "$report"
    exit "$status"
fi
exec wine "${launch[@]}" "$program" "$@"
