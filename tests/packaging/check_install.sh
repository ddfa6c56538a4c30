#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tree that `cmake --install` lays down: the programs run from it and
# tell the project's version, the desktop entry starts an installed program
# and names an icon that exists in every size it claims, and the metainfo
# matches the desktop entry, the programs and the version.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR VERSION PROGRAM...
here=$(dirname "$0")
. "$here/staging.sh"
build=$1 source=$2 version=$3
shift 3
programs=("$@")
stage "$build"
bin=$root/bin

# Programs.
for p in "${programs[@]}" tpg300-logger-launcher; do
    [ -x "$bin/$p" ] || fail "$p is not installed as an executable in bin/"
done
for p in "${programs[@]}"; do
    [ -x "$bin/$p" ] || continue
    out=$(QT_QPA_PLATFORM=offscreen "$bin/$p" --version 2>&1) || fail "$p --version exited with $?"
    [ "$out" = "$p $version" ] || fail "$p --version printed \"$out\", not \"$p $version\""
    # An installed program must not look for libraries in the build tree.
    if readelf -d "$bin/$p" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "$p keeps a run path into the build tree"
    fi
done

# Desktop entries: the logger's, which the metainfo launches, and the plot's,
# each starting an installed program with the same icon.
apps=("$root"/share/applications/*.desktop)
desktop=$root/share/applications/org.tpg300_logger.TPG300Logger.desktop
if [ ! -f "$desktop" ]; then
    fail "no desktop entry org.tpg300_logger.TPG300Logger.desktop in share/applications, found: ${apps[*]}"
    finish
fi
key() { sed -n "s/^$1=//p" "${2:-$desktop}"; }
for entry in "${apps[@]}"; do
    name=$(basename "$entry")
    [ "$(key Type "$entry")" = Application ] || fail "$name: Type is \"$(key Type "$entry")\""
    exec_cmd=$(key Exec "$entry" | cut -d' ' -f1)
    [ -x "$bin/$exec_cmd" ] || fail "$name: Exec \"$exec_cmd\" is not an installed program"
    case ";$(key Categories "$entry")" in
        *";Science;"*) ;;
        *) fail "$name: Categories \"$(key Categories "$entry")\" lacks Science" ;;
    esac
    [ "$(key Icon "$entry")" = "$(key Icon)" ] || fail "$name: Icon \"$(key Icon "$entry")\" is not the logger's"
done

# Icon: the drawing, and PNG renderings whose pixel size is that of their folder.
icon=$(key Icon)
hicolor=$root/share/icons/hicolor
[ -n "$icon" ] || fail "desktop entry has no Icon"
[ -f "$hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
for size in 16 32 48 256; do
    [ -f "$hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}x${size} icon $icon.png"
done
for png in "$hicolor"/*/apps/"$icon".png; do
    [ -f "$png" ] || continue
    folder=$(basename "$(dirname "$(dirname "$png")")")
    read -r -a b <<<"$(od -An -v -tu1 -w24 -N24 "$png")"
    if [ "${b[1]}${b[2]}${b[3]}" != 807871 ]; then
        fail "$folder icon is not a PNG file"
        continue
    fi
    w=$(( (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19] ))
    h=$(( (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23] ))
    [ "${w}x${h}" = "$folder" ] || fail "icon in $folder is ${w}x${h}"
done

# Metainfo: named after its id, launching the desktop entry, providing the
# installed programs, with the current version as its newest release.
metas=("$root"/share/metainfo/*.metainfo.xml)
meta=${metas[0]}
if [ ! -f "$meta" ]; then
    fail "no metainfo file in share/metainfo"
else
    id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$meta")
    [ "$(basename "$meta")" = "$id.metainfo.xml" ] || fail "metainfo file $(basename "$meta") is not named after its id \"$id\""
    [ "$(basename "$desktop")" = "$id.desktop" ] || fail "desktop entry $(basename "$desktop") is not named after the id \"$id\""
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$meta")
    [ "$launchable" = "$(basename "$desktop")" ] || fail "metainfo launches \"$launchable\""
    stock=$(sed -n 's:.*<icon type="stock">\(.*\)</icon>.*:\1:p' "$meta")
    [ "$stock" = "$icon" ] || fail "metainfo icon \"$stock\" differs from the desktop entry's \"$icon\""
    provided=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "$meta" | sort | tr '\n' ' ')
    expected=$(printf '%s\n' "${programs[@]}" | sort | tr '\n' ' ')
    [ "$provided" = "$expected" ] || fail "metainfo provides \"$provided\", the installed programs are \"$expected\""
    release=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$meta" | head -n1)
    [ "$release" = "$version" ] || fail "newest metainfo release is \"$release\", not $version"
fi

# The change log's newest release is the version the programs tell.
newest=$(sed -n 's/^## \[\([0-9][^]]*\)\].*/\1/p' "$source/CHANGELOG.md" | head -n1)
[ "$newest" = "$version" ] || fail "newest release in CHANGELOG.md is \"$newest\", not $version"

finish
