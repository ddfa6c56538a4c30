#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry's launcher, installed: it picks the working directory
# (documents folder, else home, else TPG300_DIR), creates config/ and data/
# there without touching what is already in it, and starts the installed
# logger in it with its arguments; it refuses a directory it cannot create.
# Each case runs with a home of its own and the offscreen platform.
# Usage: check_launcher.sh BUILD_DIR VERSION
here=$(dirname "$0")
. "$here/staging.sh"
build=$1 version=$2
stage "$build"
launcher=$root/bin/tpg300-logger-launcher
logger=$(readlink -f "$root/bin/tpg300-logger")

# run_launcher HOME [VAR=VALUE...]: starts the launcher in the background
# with a clean environment; sets $pid.
run_launcher() {
    local home=$1
    shift
    env -i PATH="$PATH" HOME="$home" QT_QPA_PLATFORM=offscreen "$@" "$launcher" \
        >"$home/launcher.out" 2>&1 &
    pid=$!
}

# expect_started_in DIR: the launcher became the installed logger, running
# in DIR, and still runs a moment later; then it is stopped.
expect_started_in() {
    local dir=$1 exe="" i
    for i in $(seq 200); do
        exe=$(readlink -f "/proc/$pid/exe" 2>/dev/null || true)
        [ "$exe" = "$logger" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$exe" != "$logger" ]; then
        fail "the launcher did not start the installed logger (it runs \"$exe\"): $(cat "$home/launcher.out")"
    else
        sleep 0.5
        if ! kill -0 "$pid" 2>/dev/null; then
            fail "the logger ended at once: $(cat "$home/launcher.out")"
        else
            local cwd
            cwd=$(readlink "/proc/$pid/cwd")
            [ "$cwd" = "$(readlink -f "$dir")" ] || fail "the logger runs in \"$cwd\", not in \"$dir\""
        fi
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -d "$dir/config" ] || fail "no $dir/config"
    [ -d "$dir/data" ] || fail "no $dir/data"
}

new_home() {
    home=$stage/$1
    mkdir -p "$home"
}

# A home without a documents folder configured.
new_home plain
run_launcher "$home"
expect_started_in "$home/tpg300"

# A documents folder configured in user-dirs.dirs, as the desktop sets it up.
new_home documents
mkdir -p "$home/.config" "$home/Documents"
echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' >"$home/.config/user-dirs.dirs"
if command -v xdg-user-dir >/dev/null; then
    run_launcher "$home"
    expect_started_in "$home/Documents/tpg300"
else
    echo "skipped the documents-folder case: xdg-user-dir is not installed (xdg-user-dirs)"
fi

# A documents folder configured but removed since: the home folder.
new_home removed
mkdir -p "$home/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/Gone"' >"$home/.config/user-dirs.dirs"
run_launcher "$home"
expect_started_in "$home/tpg300"
[ ! -e "$home/Gone" ] || fail "the launcher created the removed documents folder"

# An existing folder with settings and data, and without data/ any more:
# data/ comes back, the files already there are left as they were.
new_home existing
mkdir -p "$home/tpg300/config" "$home/tpg300/keep"
printf '/dev/ttyUSB0\n4' >"$home/tpg300/config/config_rs232.ini"
printf '30' >"$home/tpg300/config/config_parametres.ini"
echo old >"$home/tpg300/keep/file.txt"
run_launcher "$home"
expect_started_in "$home/tpg300"
[ "$(cat "$home/tpg300/config/config_rs232.ini")" = "$(printf '/dev/ttyUSB0\n4')" ] ||
    fail "the launcher changed config_rs232.ini"
[ "$(cat "$home/tpg300/config/config_parametres.ini")" = 30 ] || fail "the launcher changed config_parametres.ini"
[ "$(cat "$home/tpg300/keep/file.txt")" = old ] || fail "the launcher changed a file of the folder"

# TPG300_DIR chooses the folder, created with its parents.
new_home chosen
run_launcher "$home" TPG300_DIR="$stage/lab/campaigns"
expect_started_in "$stage/lab/campaigns"
[ ! -e "$home/tpg300" ] || fail "TPG300_DIR given, yet the launcher created $home/tpg300"

# Its own --help and --version answer without a display and create nothing.
new_home asks
for arg in --help -h --version -v; do
    out=$(env -i PATH="$PATH" HOME="$home" timeout 20 "$launcher" "$arg" 2>"$stage/err") ||
        fail "launcher $arg exited with $?: $(cat "$stage/err")"
    [ -s "$stage/err" ] && fail "launcher $arg wrote on standard error: $(cat "$stage/err")"
    case "$arg" in
        -v|--version) [ "$out" = "tpg300-logger-launcher $version" ] || fail "launcher $arg printed \"$out\"" ;;
        *) [ "$(head -n1 <<<"$out")" = "Utilisation : tpg300-logger-launcher [OPTION...]" ] ||
               fail "launcher $arg printed \"$out\"" ;;
    esac
    [ -z "$(ls -A "$home")" ] || fail "launcher $arg created $(ls -A "$home")"
done

# Other arguments reach the logger, which refuses one it does not know.
new_home args
set +e
out=$(env -i PATH="$PATH" HOME="$home" timeout 20 "$launcher" --bogus 2>&1)
status=$?
set -e
[ "$status" -eq 2 ] || fail "launcher --bogus exited with $status, not the logger's 2: $out"
grep -qF "tpg300-logger: option inconnue : --bogus" <<<"$out" || fail "launcher --bogus printed \"$out\""

# A folder that cannot be created (a file stands in its way): an error
# message and a failure status, and no logger.
new_home blocked
echo file >"$home/tpg300"
set +e
out=$(env -i PATH="$PATH" HOME="$home" QT_QPA_PLATFORM=offscreen timeout 20 "$launcher" 2>&1)
status=$?
set -e
[ "$status" -ne 0 ] || fail "the launcher succeeded although $home/tpg300 is a file"
grep -qF "Le dossier $home/tpg300 ne peut pas servir" <<<"$out" || fail "no message about $home/tpg300: \"$out\""
[ "$(cat "$home/tpg300")" = file ] || fail "the launcher changed the file in its way"

finish
