#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed desktop entry or metainfo file, through the freedesktop
# validators; skipped (77) when the validator is not installed.
# Usage: validate.sh BUILD_DIR desktop|metainfo
here=$(dirname "$0")
. "$here/staging.sh"
build=$1 what=$2
case "$what" in
    desktop) tool=desktop-file-validate package=desktop-file-utils ;;
    metainfo) tool=appstreamcli package=appstream ;;
    *) echo "validate.sh: unknown kind \"$what\"" >&2; exit 2 ;;
esac
if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian package $package; scripts/setup.sh package installs it)"
    exit 77
fi
stage "$build"
if [ "$what" = desktop ]; then
    files=("$root"/share/applications/*.desktop)
    [ -f "${files[0]}" ] || { echo "FAIL: no desktop entry installed" >&2; exit 1; }
    # desktop-file-validate exits 0 after warnings: they count as failures here.
    out=$(desktop-file-validate "${files[@]}" 2>&1) || fail "desktop-file-validate: $out"
    if [ -n "$out" ]; then echo "$out"; fi
    if grep -qE ': (error|warning):' <<<"$out"; then
        fail "desktop-file-validate warned"
    fi
else
    files=("$root"/share/metainfo/*.metainfo.xml)
    [ -f "${files[0]}" ] || { echo "FAIL: no metainfo file installed" >&2; exit 1; }
    appstreamcli validate --no-net --explain "${files[@]}" || fail "appstreamcli validate"
fi
finish
