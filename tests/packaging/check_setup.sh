#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/setup.sh with the package tools replaced by stubs on a PATH of
# their own, so that nothing is installed: as root it runs apt-get itself;
# otherwise through sudo; with neither it prints the apt-get line to run as
# root and fails; with nothing missing it asks for nothing.
# Usage: check_setup.sh SOURCE_DIR
here=$(dirname "$0")
. "$here/staging.sh"
source=$1
setup=$source/scripts/setup.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/tpg300-setup.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The packages setup.sh asks for: base.txt without comments and empty lines.
mapfile -t base < <(grep -vE '^(#|$)' "$source/scripts/packages/base.txt")

# stubs DIR UID [sudo]: the tools setup.sh uses, real ones linked, and stubs
# that log to $work/log: id (answers UID), dpkg-query (a package listed in
# $work/installed is installed), apt-get, and sudo when asked for.
stubs() {
    local dir=$1 uid=$2
    mkdir -p "$dir"
    for tool in bash cat dirname env grep; do
        ln -s "$(command -v "$tool")" "$dir/$tool"
    done
    printf '#!/bin/sh\n[ "$1" = -u ] && echo %s\n' "$uid" >"$dir/id"
    printf '#!/bin/sh\nfor p; do :; done\ngrep -qxF "$p" %s/installed && printf "install ok installed"\n' "$work" \
        >"$dir/dpkg-query"
    printf '#!/bin/sh\necho "apt-get $* [DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}]" >>%s/log\n' "$work" >"$dir/apt-get"
    if [ "${3:-}" = sudo ]; then
        printf '#!/bin/sh\necho "sudo $*" >>%s/log\nexec "$@"\n' "$work" >"$dir/sudo"
    fi
    # Only the stubs: chmod would follow the links to the system's own
    # programs, which only root may change.
    chmod +x "$dir"/id "$dir"/dpkg-query "$dir"/apt-get
    [ "${3:-}" != sudo ] || chmod +x "$dir"/sudo
}

# run NAME UID [sudo]: setup.sh with those stubs; sets $status, $out, $log.
run() {
    local dir=$work/$1
    stubs "$dir" "$2" "${3:-}"
    : >"$work/log"
    set +e
    out=$(env -i PATH="$dir" HOME="$work" SETUP_NO_BUILD=1 "$dir/bash" "$setup" 2>&1)
    status=$?
    set -e
    log=$(cat "$work/log")
}

# Two packages missing, the rest installed.
missing=("${base[0]}" "${base[3]}")
printf '%s\n' "${base[@]}" | grep -vxF -e "${missing[0]}" -e "${missing[1]}" >"$work/installed"
install="install -y -q --no-install-recommends ${missing[*]} [DEBIAN_FRONTEND=noninteractive]"

# As root, with a sudo on PATH that must not be used.
run root 0 sudo
[ "$status" -eq 0 ] || fail "as root: exit $status: $out"
expected="apt-get update -q [DEBIAN_FRONTEND=]
apt-get $install"
[ "$log" = "$expected" ] || fail "as root: the calls were
$log
not
$expected"

# Not root, sudo present.
run user 1000 sudo
[ "$status" -eq 0 ] || fail "with sudo: exit $status: $out"
expected="sudo apt-get update -q
apt-get update -q [DEBIAN_FRONTEND=]
sudo env DEBIAN_FRONTEND=noninteractive apt-get $(sed 's/ \[.*//' <<<"$install")
apt-get $install"
[ "$log" = "$expected" ] || fail "with sudo: the calls were
$log
not
$expected"

# Neither root nor sudo: the line to run as root, and a failure.
run nosudo 1000
[ "$status" -eq 1 ] || fail "without sudo: exit $status, not 1: $out"
[ -z "$log" ] || fail "without sudo: it still called $log"
grep -qxF "    apt-get install --no-install-recommends ${missing[*]}" <<<"$out" ||
    fail "without sudo: the message lacks the apt-get line: $out"
grep -qF "su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" <<<"$out" ||
    fail "without sudo: the message lacks the su -c form: $out"

# Nothing missing: nothing asked, even without sudo.
printf '%s\n' "${base[@]}" >"$work/installed"
run complete 1000
[ "$status" -eq 0 ] || fail "nothing missing: exit $status: $out"
[ -z "$log" ] || fail "nothing missing: it still called $log"

finish
