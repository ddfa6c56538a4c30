#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Started from the menu, the installed launcher shows its error in a window:
# with a display and no terminal, a folder it cannot create brings up a
# dialog; the launcher waits for it to be closed, then fails. Runs on a
# virtual X server; skipped (77) without Xvfb and xdotool.
# Usage: check_launcher_dialog.sh BUILD_DIR
here=$(dirname "$0")
. "$here/staging.sh"
build=$1
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/setup.sh package installs it)"
        exit 77
    fi
done
stage "$build"
launcher=$root/bin/tpg300-logger-launcher
home=$stage/home
mkdir -p "$home"
echo file >"$home/tpg300"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$stage/display" 2>"$stage/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$stage"' EXIT
for _ in $(seq 100); do [ -s "$stage/display" ] && break; sleep 0.1; done
display=:$(cat "$stage/display")

env -i PATH="$PATH" HOME="$home" DISPLAY="$display" "$launcher" >"$stage/out" 2>&1 </dev/null &
pid=$!
window=""
for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Enregistreur TPG 300$' 2>/dev/null | head -n1) || true
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$window" ]; then
    fail "no error window appeared: $(cat "$stage/out")"
else
    kill -0 "$pid" 2>/dev/null || fail "the launcher did not wait for its error window"
    # Return on the dialog's default button, once the dialog has the focus.
    for _ in $(seq 50); do
        [ "$(DISPLAY=$display xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break
        sleep 0.1
    done
    DISPLAY=$display xdotool key Return || fail "xdotool could not press Return"
fi
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    fail "the launcher still runs after its error window was closed"
    kill "$pid"
fi
wait "$pid" || status=$?
[ "$status" -eq 1 ] || fail "the launcher exited with $status, not 1"
grep -qF "Le dossier $home/tpg300 ne peut pas servir" "$stage/out" ||
    fail "no message on standard error: $(cat "$stage/out")"
finish
