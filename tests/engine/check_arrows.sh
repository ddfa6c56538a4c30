#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The engine and what it stands on know nothing above them: no header of the
# listeners or the front ends, no network, HTTP, D-Bus or widget module; the
# parts below the engine know none of its headers, nor do the endpoint and
# the alarms, which take the core's plain values; the core at the bottom
# includes nothing of the project and uses Qt Core alone.
# $1: the source tree's src/; $2: the engine target's usage requirements,
# as CMake evaluated them (one "name=value;value..." line each).
set -eu
src=$1
deps=$2
status=0

includes() { # $1: header name; the rest: folders searched
    name=$1
    shift
    grep -n "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]\([^\"<>]*/\)\?$name[\">]" \
        -r "$@" --include='*.h' --include='*.cpp'
}

# Headers of the upper layers, by the name an #include gives.
upper=$(cd "$src" && find http alarms listeners app daemon dialogs forms -name '*.h' -printf '%f\n' | sort -u)
engine=$(cd "$src" && find engine -name '*.h' -printf '%f\n' | sort -u)
project=$(cd "$src" && find . -path ./core -prune -o -name '*.h' -printf '%f\n' | sort -u)
for dir in engine link queries files settings core; do
    for name in $upper; do
        if includes "$name" "$src/$dir"; then
            echo "$dir includes $name, a header above it" >&2
            status=1
        fi
    done
    if [ "$dir" != engine ]; then
        for name in $engine; do
            if includes "$name" "$src/$dir"; then
                echo "$dir includes $name, a header of the engine above it" >&2
                status=1
            fi
        done
    fi
    if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Qt(Network|HttpServer|DBus|Widgets|Gui)/|Q(Tcp|Udp|Http|DBus|Network|HostAddress|LocalSocket|LocalServer|Widget|Application)\b)' \
           -r "$src/$dir" --include='*.h' --include='*.cpp'; then
        echo "$dir includes a Qt module the engine must not use" >&2
        status=1
    fi
done

# The endpoint and the alarms stand on the core's plain values, not on the engine.
for dir in http alarms; do
    for name in $engine; do
        if includes "$name" "$src/$dir"; then
            echo "$dir includes $name, a header of the engine: its values are the core's" >&2
            status=1
        fi
    done
done

# The core: nothing of the project, and no Qt module beyond Core.
for name in $project; do
    if includes "$name" "$src/core"; then
        echo "core includes $name, a header of the project outside it" >&2
        status=1
    fi
done
if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Qt(SerialPort|Network|HttpServer|DBus|Widgets|Gui)/|Q(Serial|Tcp|Udp|Http|DBus|Network|HostAddress|Local|Widget|Application|Gui))' \
       -r "$src/core" --include='*.h' --include='*.cpp'; then
    echo "core includes a Qt module beyond Core" >&2
    status=1
fi

# The platform layer, beside the core at the bottom: nothing of the project
# outside its folder, and the desktop notice alone reaches for D-Bus or widgets.
others=$(cd "$src" && find . -path ./platform -prune -o -name '*.h' -printf '%f\n' | sort -u)
for name in $others; do
    if includes "$name" "$src/platform"; then
        echo "platform includes $name, a header of the project outside it" >&2
        status=1
    fi
done
if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Qt(Network|HttpServer|DBus|Widgets|Gui)/|Q(Tcp|Udp|Http|DBus|Network|HostAddress|Widget|Application|SystemTrayIcon)\b)' \
       -r "$src/platform" --include='*.h' --include='*.cpp' | grep -v '/desktopnotice_'; then
    echo "platform includes a Qt module beyond Core and SerialPort outside the desktop notice" >&2
    status=1
fi

# The Qt modules the engine's target brings in (its own and what it links,
# transitively): Core and SerialPort only.
modules=$(sed -n 's/^defines=//p' "$deps" | tr ';' '\n' | sed -n 's/^QT_\([A-Z]*\)_LIB$/\1/p' | sort -u | tr '\n' ' ')
if [ "$modules" != "CORE SERIALPORT " ]; then
    echo "the engine's target uses the Qt modules: $modules(CORE SERIALPORT only)" >&2
    status=1
fi
# None of the project's upper libraries is linked to it.
links=$(sed -n 's/^links=//p' "$deps")
for lib in tpg300_http tpg300_alarms tpg300_listeners tpg300_ui tpg300_logservice; do
    case ";$links;" in
    *";$lib;"*)
        echo "the engine's target links $lib" >&2
        status=1
        ;;
    esac
done
# Nor their include directories, whatever brought them in.
includes=$(sed -n 's/^includes=//p' "$deps" | tr ';' '\n')
for dir in http alarms listeners app daemon; do
    if printf '%s\n' "$includes" | grep -qx "$src/$dir"; then
        echo "the engine's target sees the headers of src/$dir" >&2
        status=1
    fi
done
exit $status
