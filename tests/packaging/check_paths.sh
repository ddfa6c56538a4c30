#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every program, file and icon that the .deb's systemd units, menu entries,
# AppStream file and launcher name must be there once the package is
# installed: in the package itself, or (for system commands such as kill and
# sh) installed by a package it depends on or by an essential one. A unit
# configured for another prefix than the package's fails here.
# Usage: check_paths.sh BUILD_DIR
here=$(dirname "$0")
. "$here/staging.sh"
build=$1
make_deb "$build" paths
tree=$stage/tree
dpkg-deb -x "$deb" "$tree"

# The packages it depends on, without versions; each of alternatives counts.
depends=" $(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/:any//; s/[[:space:]]//g' | tr '\n' ' ') "

in_deb() { [ -e "$tree$1" ] || [ -L "$tree$1" ]; }

# owner PATH: the package of this system that installs PATH, also under the
# other name of a merged /usr (/bin/kill is /usr/bin/kill).
owner() {
    local alias
    case "$1" in
        /usr/bin/* | /usr/sbin/* | /usr/lib/*) alias=${1#/usr} ;;
        /bin/* | /sbin/* | /lib/*) alias=/usr$1 ;;
        *) alias=$1 ;;
    esac
    local p found
    for p in "$1" "$alias"; do
        found=$(dpkg-query -S "$p" 2>/dev/null | grep -v '^diversion by' | head -n1 | cut -d: -f1 || true)
        [ -n "$found" ] && { echo "$found"; return; }
    done
    return 0
}

# provided WHO PATH: PATH (absolute) is installed with the package.
provided() {
    local who=$1 path=$2 pkg
    in_deb "$path" && return
    pkg=$(owner "$path")
    if [ -z "$pkg" ]; then
        fail "$who names $path: not in the package, and no package of this system installs it"
    elif [[ "$depends" != *" $pkg "* ]] &&
         [ "$(dpkg-query -W -f='${Essential}' "$pkg" 2>/dev/null)" != yes ]; then
        fail "$who names $path: not in the package; it comes with $pkg, which the package does not depend on"
    fi
}

# command WHO NAME: a program named without a folder, found in the package's
# own bin/ and sbin/ (on every PATH) or given by a dependency.
command_named() {
    local who=$1 name=$2 dir
    for dir in /usr/bin /usr/sbin; do
        in_deb "$dir/$name" && return
    done
    provided "$who" "/usr/bin/$name"
}

# program WHO VALUE: the program of an Exec-like value, absolute or bare.
program() {
    local who=$1 first
    # Exec prefixes of systemd: - @ : + ! (ignore failure, argv[0], ...).
    first=$(sed -E 's/^[-@:+!]+//; s/[[:space:]].*//' <<<"$2")
    [ -n "$first" ] || { fail "$who: empty command"; return; }
    if [[ "$first" == /* ]]; then
        provided "$who" "$first"
    else
        command_named "$who" "$first"
    fi
}

# systemd units.
for unit in "$tree"/usr/lib/systemd/system/* "$tree"/lib/systemd/system/*; do
    [ -f "$unit" ] || continue
    name=${unit#"$tree"}
    while IFS= read -r line; do
        program "$name ($line)" "${line#*=}"
    done < <(grep -E '^Exec[A-Za-z]*=' "$unit")
done

# Menu entries: the programs they start and their icons.
for entry in "$tree"/usr/share/applications/*.desktop; do
    [ -f "$entry" ] || continue
    name=${entry#"$tree"}
    while IFS= read -r line; do
        key=${line%%=*} value=${line#*=}
        case "$key" in
            Exec | TryExec)
                program "$name ($line)" "$value" ;;
            Icon)
                if [[ "$value" == /* ]]; then
                    provided "$name ($line)" "$value"
                else
                    compgen -G "$tree/usr/share/icons/hicolor/*/apps/$value.*" >/dev/null ||
                        fail "$name ($line): no icon $value in usr/share/icons/hicolor"
                fi ;;
            *) ;;
        esac
    done < <(grep -E '^(Exec|TryExec|Icon)=' "$entry")
done

# The AppStream file: its programs and its menu entry.
for info in "$tree"/usr/share/metainfo/*.xml; do
    [ -f "$info" ] || continue
    name=${info#"$tree"}
    for b in $(sed -nE 's:.*<binary>([^<]+)</binary>.*:\1:p' "$info"); do
        in_deb "/usr/bin/$b" || fail "$name: <binary>$b</binary> is not in usr/bin"
    done
    for d in $(sed -nE 's:.*<launchable type="desktop-id">([^<]+)</launchable>.*:\1:p' "$info"); do
        in_deb "/usr/share/applications/$d" || fail "$name: launchable $d is not in usr/share/applications"
    done
done

# The launcher: its interpreter, the programs it starts beside itself, and any
# system path it names.
launcher=/usr/bin/tpg300-logger-launcher
if in_deb "$launcher"; then
    interpreter=$(head -n1 "$tree$launcher" | sed -nE 's/^#![[:space:]]*([^[:space:]]+).*/\1/p')
    provided "$launcher (#!)" "$interpreter"
    for b in $(grep -oE '"\$here/[^"]+"' "$tree$launcher" | sed -E 's:"\$here/([^"]+)":\1:' | sort -u); do
        in_deb "$(dirname "$launcher")/$b" || fail "$launcher starts \$here/$b, which is not beside it"
    done
    for p in $(grep -v '^#' "$tree$launcher" | grep -oE '(^|[[:space:]"=(])/(usr|bin|sbin|lib|etc)/[A-Za-z0-9_.+/-]+' |
               sed -E 's/^[[:space:]"=(]//' | sort -u); do
        provided "$launcher" "$p"
    done
else
    fail "the package has no $launcher"
fi

# What the loops above look at must be there, or they check nothing.
for f in /usr/lib/systemd/system/tpg300-logd@.service /usr/share/applications/org.tpg300_logger.TPG300Logger.desktop; do
    in_deb "$f" || fail "the package has no $f"
done
finish
