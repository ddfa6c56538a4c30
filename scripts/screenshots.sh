#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's pictures in docs/, made from this build's programs: the window
# in French and in English during a campaign on the simulated controller (A1
# in alarm during its pump-down, by the README's example rules), the RS232
# dialog with the simulator's long path, the plot window (French and English)
# of a campaign of the service on the demo's simulator (pump-down, leak),
# under a virtual X server (Xvfb, 1366x768); the live page in French and in
# English, from headless Chromium. Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=$(cd "${1:-build}" && pwd)
for tool in Xvfb xdotool import chromium; do
    command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing (scripts/packages/package.txt, base.txt)" >&2; exit 1; }
done
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# A logger's folder on a simulator of its own; the README's example rules.
folder() { # NAME [SIMULATOR OPTION...]
    local dir=$work/$1
    shift
    mkdir -p "$dir/config" "$dir/data"
    "$build/bin/tpg300-sim" --link "$dir/tty" "$@" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do [ -e "$dir/tty" ] && break; sleep 0.1; done
    printf '%s\n4' "$dir/tty" >"$dir/config/config_rs232.ini"
    printf '5' >"$dir/config/config_parametres.ini"
    sed -n '/^    # Alarmes de pression$/,/^    commande=/p' README.md | sed 's/^    //' | grep -v '^commande=' \
        >"$dir/config/config_alarmes.ini"
    echo "$dir"
}

window_of() { # NAME PID: the program's top-level window of that title
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --all --pid "$2" --name "$1" 2>/dev/null | head -n1) && [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
    echo "no window \"$1\"" >&2
    exit 1
}

# The window (at the screen's corner, no window manager): the RS232 dialog
# with the simulator's long path, then a start, a pump-down until A1 is in
# alarm, the first tab and the Monitor. Places of the 849x699 form.
# The demo's campaign for the plot, logged meanwhile (4 min 20 s).
plotdir=$(folder plot --pump-down 120 --leak 180/60)
(cd "$plotdir" && exec "$build/bin/tpg300-logd" --dir "$plotdir" >/dev/null) &
plotlogd=$!
pids+=($plotlogd)
plotstart=$SECONDS

click() { xdotool mousemove --sync "$1" "$2" click 1; }
shoot_window() { # LANG TAB0 TAB1 [DIALOG]
    local dir
    dir=$(folder "window-$1")
    (cd "$dir" && LANG=$1 LANGUAGE= exec "$build/bin/tpg300-logger") &
    local pid=$!
    pids+=($pid)
    local w d
    w=$(window_of TPG300 "$pid")
    sleep 1
    if [ -n "${4:-}" ]; then
        click 215 98 # "Connexion RS232"
        d=$(window_of RS232 "$pid")
        sleep 1
        import -window "$d" "$top/docs/$4"
        xdotool windowfocus --sync "$d" key Escape
        sleep 0.5
    fi
    click 424 219 # "Démarrage"
    sleep 42
    import -window "$w" "$top/docs/$2"
    click 244 15 # the second tab
    sleep 1
    import -window "$w" "$top/docs/$3"
    kill "$pid"
}
shoot_window fr_FR.UTF-8 tab-connexion.png tab-moniteur.png dialog-rs232.png
shoot_window en_US.UTF-8 tab-connection-en.png tab-monitor-en.png

# The live page of a service, A1 in alarm, in both languages.
dir=$(folder page)
port=$((20000 + RANDOM % 20000))
(cd "$dir" && exec "$build/bin/tpg300-logd" --dir "$dir" --http "127.0.0.1:$port" >/dev/null) &
pids+=($!)
sleep 45
profile=$work/chromium
for lang in fr en; do
    out=$top/docs/http-page.png
    [ "$lang" = en ] && out=$top/docs/page-en.png
    chromium --headless --disable-gpu --no-first-run --no-sandbox --user-data-dir="$profile" --hide-scrollbars \
        --accept-lang="$lang" --window-size=1200,860 --virtual-time-budget=3000 --screenshot="$out" \
        "http://127.0.0.1:$port/" >/dev/null 2>&1
done

# The plot windows, once the leak is pumped out.
sleep $((260 - (SECONDS - plotstart) > 0 ? 260 - (SECONDS - plotstart) : 0))
kill "$plotlogd"
for lang in fr_FR.UTF-8 en_US.UTF-8; do
    (LANG=$lang LANGUAGE= exec "$build/bin/tpg300-plot" "$plotdir/data") &
    plot=$!
    pids+=($plot)
    w=$(window_of 'Courbes|Pressure curves' "$plot")
    sleep 2
    out=plot-window.png
    [ "$lang" = en_US.UTF-8 ] && out=plot-en.png
    import -window "$w" "$top/docs/$out"
    kill "$plot"
done
ls -l "$top"/docs/{tab-connexion,tab-moniteur,dialog-rs232,tab-connection-en,tab-monitor-en,plot-window,plot-en,http-page,page-en}.png
