#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The .deb of this build, made by cpack into a temporary directory: its file
# list, the documentation folder (README, Debian change log, DEP-5 copyright,
# the Prometheus examples in both languages), the Grafana dashboards, a manual page for every program that renders
# cleanly and names every option of its --help, and lintian (when installed) with nothing to say but about
# the placeholder contact address.
# Usage: check_deb.sh BUILD_DIR VERSION PROGRAM...
here=$(dirname "$0")
. "$here/staging.sh"
build=$1 version=$2
shift 2
programs=("$@" tpg300-logger-launcher)
make_deb "$build" deb

# The file list.
dpkg -c "$deb" | awk '{print $6}' | sed 's:^\./::' >"$stage/files"
doc=usr/share/doc/tpg300-logger
expected=("$doc/README.md" "$doc/changelog.gz" "$doc/copyright")
prometheus=(prometheus.yml tpg300-alerts.yml tpg300-alerts.test.yml en/tpg300-alerts.yml en/tpg300-alerts.test.yml)
for f in "${prometheus[@]}"; do
    expected+=("$doc/examples/prometheus/$f")
done
grafana=(tpg300.json tpg300-en.json)
for f in "${grafana[@]}"; do
    expected+=("usr/share/tpg300-logger/grafana/$f")
done
for p in "${programs[@]}"; do
    expected+=("usr/bin/$p")
    # A user's program in section 1, a system daemon's in 8.
    grep -qxE "usr/share/man/man(1/$p\.1|8/$p\.8)\.gz" "$stage/files" || fail "the package has no manual page for $p"
done
for f in "${expected[@]}"; do
    grep -qxF "$f" "$stage/files" || fail "the package lacks /$f"
done

tree=$stage/tree
dpkg-deb -x "$deb" "$tree"

# Documentation.
cmp -s "$tree/$doc/README.md" "$here/../../README.md" || fail "/$doc/README.md is not the project's README"
for f in "${prometheus[@]}"; do
    cmp -s "$tree/$doc/examples/prometheus/$f" "$here/../../packaging/prometheus/$f" ||
        fail "/$doc/examples/prometheus/$f is not packaging/prometheus/$f"
done
for f in "${grafana[@]}"; do
    cmp -s "$tree/usr/share/tpg300-logger/grafana/$f" "$here/../../packaging/grafana/$f" ||
        fail "/usr/share/tpg300-logger/grafana/$f is not packaging/grafana/$f"
done
copyright=$tree/$doc/copyright
[ "$(head -n1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "copyright is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" || fail "copyright has no Files: * paragraph"
[ "$(grep -c '^License: GPL-3+$' "$copyright")" -eq 2 ] || fail "copyright does not give GPL-3+ with its text"
grep -qF /usr/share/common-licenses/GPL-3 "$copyright" || fail "copyright does not point at common-licenses/GPL-3"
gzip -t "$tree/$doc/changelog.gz" || fail "changelog.gz is not gzip data"
# Debian wants no time stamp in the gzip header (gzip -n): bytes 4 to 7.
[ "$(od -An -tx1 -j4 -N4 "$tree/$doc/changelog.gz" | tr -d ' ')" = 00000000 ] || fail "changelog.gz carries a time stamp"
if command -v dpkg-parsechangelog >/dev/null; then
    zcat "$tree/$doc/changelog.gz" >"$stage/changelog"
    parsed=$(dpkg-parsechangelog -l "$stage/changelog" -S Version 2>&1) || fail "dpkg-parsechangelog: $parsed"
    [ "$parsed" = "$version" ] || fail "the change log's newest version is \"$parsed\", not $version"
fi

# Manual pages.
if ! command -v man >/dev/null; then
    fail "man is not installed (Debian package man-db)"
else
    for p in "${programs[@]}"; do
        page=$(ls "$tree"/usr/share/man/man[18]/"$p".[18].gz 2>/dev/null | head -n1)
        [ -n "$page" ] || continue
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man -l $(basename "$page") warns: $warnings"
        text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
        # Found by name, as `man $p` finds it once installed.
        byname=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -M "$tree/usr/share/man" "$p" 2>/dev/null)
        [ -n "$byname" ] && [ "$byname" = "$text" ] || fail "man -M ... $p does not find the page"
        grep -qE "^ +$p - " <<<"$text" || fail "the page of $p has no NAME line for it"
        help=$(env -i PATH="$PATH" HOME="$stage" "$tree/usr/bin/$p" --help 2>/dev/null) || fail "$p --help exited with $?"
        for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
            grep -qF -- "$option" <<<"$text" || fail "the page of $p does not name $option"
        done
    done
fi

if command -v lintian >/dev/null; then
    out=$(lintian --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog "$deb" 2>&1 |
          grep -v '^running with root privileges') || true
    [ -z "$out" ] || fail "lintian: $out"
else
    echo "lintian is not installed: not run"
fi
finish
