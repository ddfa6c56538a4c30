#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every manual page that `cmake --install` lays down, rendered as a reader
# sees it in a UTF-8 locale: no groff warning, valid UTF-8 without a
# double-encoded letter, a SYNOPSIS, no path of the build or source tree, the
# manual's name in the header, every option of the program's --help, and the
# words that say what the page must cover. The service's page quotes its
# unit's settings: each one it names is in the installed unit.
# The English pages (share/man/en/) beside the French ones are checked the
# same way, and man must pick each language from the locale.
# Usage: check_man.sh BUILD_DIR SOURCE_DIR PAGE...   (PAGE: [en/]name.section)
here=$(dirname "$0")
. "$here/staging.sh"
build=$1 source=$2
shift 2
stage "$build"

# page|manual in the header|words the page must hold (";"-separated)
contents=(
    "tpg300-logger.1|Commandes utilisateur|config_rs232.ini;config_parametres.ini;config_alarmes.ini;config_http.ini;seuil=;/metrics;tpg300-logd(8);tpg300-logger-launcher(1);data_TPG300_current.txt;CODE DE RETOUR"
    "tpg300-logger-launcher.1|Commandes utilisateur|TPG300_DIR;xdg-user-dir;config/;data/"
    "tpg300-logd.8|Commandes d'administration système|Type=notify;WatchdogSec=;Restart=on-failure;systemctl reload tpg300-logd@NOM;SIGHUP;SIGTERM;NoNewPrivileges=yes;ProtectSystem=strict;DevicePolicy=closed;journalctl -u tpg300-logd@NOM;CODE DE RETOUR;config_alarmes.ini;config_http.ini;/var/lib/tpg300/NOM"
    "tpg300-plot.1|Commandes utilisateur|TPG300_DIR;tpg300-logd(8);EXEMPLES"
    "tpg300-sim.1|User Commands|--fault;--pump-down;SEE ALSO"
    "en/tpg300-logger.1|User Commands|config_rs232.ini;config_parametres.ini;config_alarmes.ini;config_http.ini;seuil=;/metrics;tpg300-logd(8);tpg300-logger-launcher(1);data_TPG300_current.txt;EXIT STATUS;English"
    "en/tpg300-logger-launcher.1|User Commands|TPG300_DIR;xdg-user-dir;config/;data/"
    "en/tpg300-logd.8|System Administration Commands|Type=notify;WatchdogSec=;Restart=on-failure;systemctl reload tpg300-logd@NAME;SIGHUP;SIGTERM;NoNewPrivileges=yes;ProtectSystem=strict;DevicePolicy=closed;journalctl -u tpg300-logd@NAME;EXIT STATUS;config_alarmes.ini;config_http.ini;/var/lib/tpg300/NAME;Shows this help and exits."
    "en/tpg300-plot.1|User Commands|TPG300_DIR;tpg300-logd(8);EXAMPLES;Saves the curves as PNG"
)

# Rendered by man-db as `man` shows it, in C.UTF-8 and in French: the
# system's fr_FR.UTF-8, or one compiled for this test when the locale
# sources are there (Debian package locales).
locales=(C.UTF-8)
if ! locale -a 2>/dev/null | grep -qix 'fr_FR\.utf-\?8' && [ -f /usr/share/i18n/locales/fr_FR ] &&
    mkdir -p "$stage/locale" && localedef -i fr_FR -f UTF-8 "$stage/locale/fr_FR.UTF-8" >/dev/null 2>&1; then
    export LOCPATH=$stage/locale
fi
if LC_ALL=fr_FR.UTF-8 locale 2>&1 | grep -q 'Cannot set'; then
    echo "no fr_FR.UTF-8 locale: the pages are read in C.UTF-8 only"
else
    locales+=(fr_FR.UTF-8)
fi

# A page installed but not named here would go unchecked.
for installed in "$root"/share/man/man*/*.gz "$root"/share/man/en/man*/*.gz; do
    [ -e "$installed" ] || continue
    entry=$(basename "$installed" .gz)
    case $installed in "$root"/share/man/en/*) entry=en/$entry ;; esac
    printf '%s\n' "$@" | grep -qxF "$entry" || fail "$entry is installed but not checked"
done

# The unit as installed, else as configured in the build tree.
unit=$(find "$stage" "$build/packaging" -name 'tpg300-logd@.service' -type f 2>/dev/null | head -n1)

for entry in "$@"; do
    base=${entry#en/} subdir=
    [ "$base" = "$entry" ] || subdir=en/
    section=${base##*.} name=${base%.*}
    page=$root/share/man/${subdir}man$section/$base.gz
    if [ ! -f "$page" ]; then
        fail "$entry is not installed (share/man/${subdir}man$section/$base.gz)"
        continue
    fi
    line=$(printf '%s\n' "${contents[@]}" | awk -F'|' -v e="$entry" '$1 == e' | head -n1)
    if [ -z "$line" ]; then
        fail "$entry: this test does not know what the page must say; add it to the table"
        continue
    fi
    IFS='|' read -r _ manual words <<<"$line"

    troff=$(zcat "$page")
    iconv -f UTF-8 -t UTF-8 <<<"$troff" >/dev/null 2>&1 || fail "$entry is not valid UTF-8"
    warnings=$(groff -K utf8 -man -Tutf8 -ww -z <<<"$troff" 2>&1)
    [ -z "$warnings" ] || fail "groff -man -ww $entry warns: $warnings"

    for loc in "${locales[@]}"; do
        warnings=$(LC_ALL=$loc MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man -l $entry ($loc) warns: $warnings"
        text=$(LC_ALL=$loc MANWIDTH=250 man -l "$page" 2>/dev/null)
        # "Ã" is how a UTF-8 letter read as Latin-1 looks; U+FFFD a broken byte.
        if grep -qE 'Ã|Â|�' <<<"$text"; then
            fail "$entry ($loc) shows double-encoded text: $(grep -m1 -E 'Ã|Â|�' <<<"$text")"
        fi
        grep -qx 'SYNOPSIS' <<<"$text" || fail "$entry ($loc) has no SYNOPSIS section"
        grep -qE "^ +$name( |$)" <<<"$(sed -n '/^SYNOPSIS$/,/^[A-Z]/p' <<<"$text")" ||
            fail "$entry ($loc): the SYNOPSIS does not name $name"
        header=$(head -n1 <<<"$text")
        [[ "$header" == *"  $manual  "* ]] || fail "$entry ($loc): the header \"$header\" lacks \"$manual\""
        for tree in "$build" "$source" "$(realpath "$build")" "$(realpath "$source")"; do
            if grep -qF -- "$tree/" <<<"$text$troff"; then
                fail "$entry ($loc) shows a path of the build machine: $(grep -m1 -F -- "$tree/" <<<"$text$troff")"
            fi
        done
        # The text as one line, so that a phrase broken across lines is found.
        flat=$(tr -s ' \n' '  ' <<<"$text")
        IFS=';' read -r -a required <<<"$words"
        for word in "${required[@]}"; do
            grep -qF -- "$word" <<<"$flat" || fail "$entry ($loc) does not mention \"$word\""
        done
    done

    # Every option the installed program lists in its --help.
    program=
    for dir in bin sbin; do
        [ -x "$root/$dir/$name" ] && program=$root/$dir/$name
    done
    if [ -n "$program" ]; then
        help=$(env -i PATH="$PATH" HOME="$stage" QT_QPA_PLATFORM=offscreen "$program" --help 2>/dev/null) ||
            fail "$name --help exited with $?"
        for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
            grep -qF -- "$option" <<<"$flat" || fail "$entry does not name $option of $name --help"
        done
    fi

    # The unit's settings as the page quotes them (Key=value, or Key= for a
    # list): each must be what the installed unit says.
    if [ "$name" = tpg300-logd ]; then
        if [ -z "$unit" ]; then
            fail "no unit tpg300-logd@.service, installed or in the build tree"
            continue
        fi
        quoted=$(grep -oE '\b[A-Z][A-Za-z]+=[^ ,;)]*' <<<"$flat" | sort -u)
        [ -n "$quoted" ] || fail "$entry quotes none of its unit's settings"
        for setting in $quoted; do
            case "$setting" in
                *=) grep -qE "^${setting}" "$unit" || fail "$entry names $setting, which the unit does not set" ;;
                *) grep -qxE "${setting}( .*)?" "$unit" || fail "$entry says $setting, the unit says: $(grep -E "^${setting%%=*}=" "$unit" | tr '\n' ' ')" ;;
            esac
        done
    fi
done
# man itself picks the page from the locale: the French one under C and
# fr_FR, the English one under en_US (a locale compiled here if the system
# has none, as man-db ignores a locale that cannot be set).
if ! locale -a 2>/dev/null | grep -qix 'en_US\.utf-\?8' && [ -f /usr/share/i18n/locales/en_US ] &&
    mkdir -p "$stage/locale" && localedef -i en_US -f UTF-8 "$stage/locale/en_US.UTF-8" >/dev/null 2>&1; then
    export LOCPATH=$stage/locale
fi
if LC_ALL=en_US.UTF-8 locale 2>&1 | grep -q 'Cannot set'; then
    echo "no en_US.UTF-8 locale: man's choice of the English pages is not checked"
else
    for entry in "$@"; do
        case $entry in en/*) ;; *) continue ;; esac
        base=${entry#en/} section=${base##*.} name=${base%.*}
        for loc in C.UTF-8 en_US.UTF-8 ${locales[1]:-}; do
            found=$(env -u LANGUAGE LC_ALL=$loc MANPATH="$root/share/man" man -w "$section" "$name" 2>&1 || true)
            case $loc in
                en_*) want=$root/share/man/en/man$section/$base.gz ;;
                *) want=$root/share/man/man$section/$base.gz ;;
            esac
            [ "$found" = "$want" ] || fail "man -w $section $name under $loc gives $found, not $want"
        done
    done
fi
finish
