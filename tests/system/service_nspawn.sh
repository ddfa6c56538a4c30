#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The .deb of this build installed into a booted Debian 12 (systemd as PID 1
# under systemd-nspawn, its own network), and the service run there with the
# README's own commands: enable, the simulated controller as a device the
# service may open, settings and reload, the journal, a hung logger restarted
# by the watchdog, a killed one restarted, a clean stop, a controller that
# comes on after the service started, the metrics over HTTP. Then the
# README's other recipes as written (the functions readme_* below): the
# logger run by hand by a user and as the service's user, the alarm example
# firing on a simulator whose chamber leaks, with its mailing script, and the
# backfill of the campaign files into Debian's Prometheus.
#
# The root is made once with mmdebstrap from the archive apt uses here and
# kept in $TPG300_SYSTEM_CACHE (default /var/cache/tpg300-system-test), one
# per package list; each run boots a throw-away copy of it.
# Usage: service_nspawn.sh BUILD_DIR SOURCE_DIR [SANITIZED]
set -euo pipefail
build=$1 source=$2 sanitized=${3:-OFF}
cache=${TPG300_SYSTEM_CACHE:-/var/cache/tpg300-system-test}
name=pompe1
unit=tpg300-logd@$name
delay=5

skip() { echo "SKIP: $*"; exit 77; }
step() { echo "== $(date -u +%H:%M:%S) $*"; }
[ "$sanitized" = ON ] && skip "instrumented build: the service is tested in the ordinary build"
[ "$(id -u)" -eq 0 ] || skip "needs root (systemd-nspawn boots a container)"
for tool in systemd-nspawn mmdebstrap nsenter; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (scripts/packages/system.txt: scripts/setup.sh system)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tpg300-system.XXXXXX")
nspawn_pid=
leader=
failed=1

# Commands inside the container, with a clean environment, as root.
in_ct() {
    nsenter -t "$leader" -a env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 TERM=dumb "$@"
}

# admin COMMAND: a command of the README, with NAME for the service's
# name, run in the container as the administrator would.
readme=$(cat "$source/README.md")
admin() {
    local command=$1
    grep -qF -- "$command" <<<"$readme" || fail "the README does not show: $command"
    echo "\$ ${command//NAME/$name}"
    in_ct sh -c "cd /root/tpg300-logger && ${command//NAME/$name}"
}

# ---------------------------------------------------------------------------
# The README's recipes beyond the service section, each as written there.

# readme_block FIRST LAST: the README's indented block from the line FIRST
# to the line LAST (both given without their four blanks), unindented.
readme_block() {
    local block
    # Through the environment: awk -v would read the backslashes of "\n".
    block=$(first="    $1" last="    $2" awk '$0 == ENVIRON["first"] { on = 1 } on { print substr($0, 5) } on && $0 == ENVIRON["last"] { exit }' <<<"$readme")
    [ -n "$block" ] && [ "$(tail -n 1 <<<"$block")" = "$2" ] || fail "the README has no block from \"$1\" to \"$2\""
    printf '%s\n' "$block"
}

# as_labo COMMAND: a README command run by the user labo in a login shell,
# with an ordinary user's PATH (no /usr/sbin).
as_labo() {
    local command=$1
    grep -qF -- "$command" <<<"$readme" || fail "the README does not show: $command"
    echo "labo\$ $command"
    in_ct runuser -l labo -c "$command"
}

# The logger by hand (README, "Running as a service"): an ordinary user in
# the group dialout, the full path; with the README's alarm example and its
# mailing script, on a simulator whose chamber leaks (README, "The simulated
# controller"). Started here, checked by readme_alarm_check once the leak
# has come and gone, while the service's steps run.
readme_by_hand_start() {
    step "README: the logger by hand, as a user, with the alarm example"
    in_ct adduser --quiet --disabled-password --gecos '' labo
    in_ct adduser --quiet labo dialout
    in_ct id -nG labo | grep -qw dialout || fail "labo is not in the group dialout"
    in_ct runuser -l labo -c 'command -v tpg300-logd' >/dev/null &&
        fail "tpg300-logd is in an ordinary user's PATH: the README's full path is not needed"
    # The mail the script sends, written down instead of sent (no mail system here).
    printf '%s\n' '#!/bin/sh' '{ printf "mail %s\n" "$*"; cat; } >>/tmp/mail.log' >"$work/mail"
    in_ct sh -c 'cat >/usr/local/bin/mail; chmod 755 /usr/local/bin/mail' <"$work/mail"
    # The script, as the README gives it, where its rules name it.
    readme_block '#!/bin/sh' 'printf '"'"'Circuit %s : %s (%s) le %s\n'"'"' "$1" "$2" "$3" "$4" | mail -s "TPG 300 $1 $2" labo@example.org' \
        >"$work/alarme-tpg300.sh"
    readme_block '# Alarmes de pression' 'commande=/home/labo/bin/alarme-tpg300.sh' >"$work/config_alarmes.ini"
    in_ct runuser -l labo -c 'mkdir -p ~/bin'
    in_ct runuser -l labo -c 'cat >~/bin/alarme-tpg300.sh; chmod 755 ~/bin/alarme-tpg300.sh' <"$work/alarme-tpg300.sh"
    as_labo 'mkdir -p ~/tpg300/config ~/tpg300/data'
    in_ct runuser -l labo -c 'cat >~/tpg300/config/config_alarmes.ini' <"$work/config_alarmes.ini"
    in_ct runuser -l labo -c "printf '/tmp/ttyTPG300\n4' >~/tpg300/config/config_rs232.ini; printf '5' >~/tpg300/config/config_parametres.ini"
    local sim='tpg300-sim --link /tmp/ttyTPG300 --pump-down 60 --leak 90/60'
    grep -qF -- "    $sim" <<<"$readme" || fail "the README does not show: $sim"
    echo "labo\$ $sim &"
    in_ct runuser -l labo -c "setsid $sim >/tmp/sim-labo.log 2>&1 </dev/null &"
    labo_sim_up() { in_ct test -c /tmp/ttyTPG300; }
    wait_until 20 "the user's simulator on /tmp/ttyTPG300" labo_sim_up
    local logd='/usr/sbin/tpg300-logd --dir ~/tpg300'
    grep -qF -- "    $logd " <<<"$readme" || fail "the README does not show: $logd"
    echo "labo\$ $logd"
    in_ct runuser -l labo -c "setsid $logd >~/logd.log 2>&1 </dev/null &"
    labo_logs() { in_ct runuser -l labo -c 'ls ~/tpg300/data/data_TPG300_2*.txt' >/dev/null 2>&1; }
    wait_until 30 "a data file in ~labo/tpg300/data" labo_logs
    echo "  logging into $(in_ct runuser -l labo -c 'ls ~/tpg300/data/data_TPG300_2*.txt')"
}

# The alarm example fired and ended on the Monitor as the README shows it,
# and the script mailed both.
readme_alarm_check() {
    step "README: the alarm example, fired by the leak"
    local monitor='==> Alarme A1 : [0-9]\.[0-9]{4}E[-+][0-9]{2} > 1\.0000E-04$'
    # Not "end": wait_until has a local of that name.
    local cleared='==> Fin d'"'"'alarme A1 : [0-9]\.[0-9]{4}E[-+][0-9]{2}$'
    fired() { in_ct sh -c 'cat /home/labo/logd.log' | grep -qE "$monitor"; }
    ended() { in_ct sh -c 'cat /home/labo/logd.log' | grep -qE "$cleared"; }
    wait_until 240 "\"Alarme A1 : ... > 1.0000E-04\" on the Monitor of the logger run by hand" fired
    wait_until 120 "\"Fin d'alarme A1 : ...\" on the Monitor of the logger run by hand" ended
    in_ct sh -c 'cat /home/labo/logd.log' | grep -E "Alarme A1|Fin d'alarme A1" | sed 's/^/  /'
    mailed() { in_ct grep -q '^Circuit A1 : fin_alarme' /tmp/mail.log 2>/dev/null; }
    wait_until 30 "the script's mail of the alarm's end" mailed
    in_ct grep -qx 'mail -s TPG 300 A1 alarme labo@example.org' /tmp/mail.log || fail "no mail \"TPG 300 A1 alarme\": $(in_ct cat /tmp/mail.log)"
    in_ct grep -qE '^Circuit A1 : alarme \([0-9]\.[0-9]{4}E[-+][0-9]{2}\) le [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}$' /tmp/mail.log ||
        fail "the mail does not tell the alarm as the script writes it: $(in_ct cat /tmp/mail.log)"
    sed 's/^/  /' < <(in_ct cat /tmp/mail.log)
    in_ct runuser -l labo -c 'pkill -TERM -u labo -x tpg300-logd; pkill -TERM -u labo -x tpg300-sim' || true
}

# The service's folder by hand, as the service's user, the service stopped.
readme_service_user_by_hand() {
    step "README: the service's folder by hand, as its user"
    admin 'sudo systemctl stop tpg300-logd@NAME'
    local command='sudo -u tpg300 /usr/sbin/tpg300-logd --dir /var/lib/tpg300/NAME'
    grep -qF -- "    $command" <<<"$readme" || fail "the README does not show: $command"
    local lines
    lines=$(data_lines)
    echo "\$ ${command//NAME/$name}"
    in_ct sh -c "setsid ${command//NAME/$name} >/tmp/logd-by-hand.log 2>&1 </dev/null &"
    wait_until $((3 * delay + 20)) "data lines from the logger run as tpg300" grows_from "$lines"
    in_ct pkill -TERM -u tpg300 -x tpg300-logd
    by_hand_gone() { ! in_ct pgrep -u tpg300 -x tpg300-logd >/dev/null; }
    wait_until 10 "the logger run by hand ends on SIGTERM" by_hand_gone
    local owner
    owner=$(in_ct sh -c "stat -c %U \$(ls /var/lib/tpg300/$name/data/data_TPG300_2*.txt | tail -n1)")
    [ "$owner" = tpg300 ] || fail "the file written by hand belongs to $owner, not tpg300"
    echo "  $(( $(data_lines) - lines )) data lines, files of tpg300"
}

# The backfill (README, "The lab's history in Prometheus"): the service's
# campaign files into Debian's Prometheus, found there within a minute.
readme_backfill() {
    step "README: the backfill into Debian's Prometheus"
    # The retention the README asks for, then the restart it gives.
    grep -qF 'ARGS="--storage.tsdb.retention.time=10y"' <<<"$readme" || fail "the README gives no retention setting"
    in_ct sh -c 'sed -i "s|^ARGS=.*|ARGS=\"--storage.tsdb.retention.time=10y\"|" /etc/default/prometheus'
    admin 'sudo systemctl restart prometheus'
    prometheus_up() { in_ct curl -fsS --max-time 5 http://127.0.0.1:9090/-/ready >/dev/null 2>&1; }
    wait_until 60 "Debian's Prometheus ready" prometheus_up
    local command
    while IFS= read -r command; do
        admin "${command%%  *#*}" | tail -n 3 | sed 's/^/  /'
    done < <(readme_block 'tpg300-plot --openmetrics historique.om --controller gauge-hall-a /var/lib/tpg300/NAME/data/' \
                          'sudo mv blocs/* /var/lib/prometheus/metrics2/     # Debian'"'"'s data folder; taken up within a minute')
    # Every reading of A1 with a value, in the files and in Prometheus.
    local want got= query
    want=$(in_ct sh -c "cat /var/lib/tpg300/$name/data/data_TPG300_2*.txt" |
        grep -cP '^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\t\d+\t\d\.\d+E[-+]\d+\t')
    query='count_over_time(tpg300_pressure{controller="gauge-hall-a",circuit="A1"}[1d])'
    imported() {
        got=$(in_ct curl -fsS --max-time 5 -G http://127.0.0.1:9090/api/v1/query --data-urlencode "query=$query" |
            sed -nE 's/.*"value":\[[0-9.]+,"([0-9]+)"\].*/\1/p')
        [ "$got" = "$want" ]
    }
    [ "$want" -gt 0 ] || fail "no reading of A1 with a value in the service's files"
    if ! (wait_until 90 "the $want readings of A1 in Prometheus" imported); then
        echo "---- ls /var/lib/prometheus/metrics2; journalctl -u prometheus"
        in_ct ls -l /var/lib/prometheus/metrics2
        in_ct journalctl --no-pager -u prometheus | tail -n 30
        fail "Prometheus has ${got:-no} readings of A1 from the blocks, the files $want"
    fi
    imported || fail "Prometheus lost the readings of A1 it had"
    echo "  $query = $got, the files' $want readings of A1"
}
# ---------------------------------------------------------------------------

dump() {
    [ -n "$leader" ] && [ -e "/proc/$leader" ] || return 0
    echo "---- systemctl status $unit tpg300-sim"
    in_ct systemctl status --no-pager -l "$unit" tpg300-sim 2>&1 | tail -n 40 || true
    echo "---- journalctl -u $unit"
    in_ct journalctl --no-pager -u "$unit" 2>&1 | tail -n 120 || true
    echo "---- journalctl -u tpg300-sim"
    in_ct journalctl --no-pager -u tpg300-sim 2>&1 | tail -n 20 || true
}

cleanup() {
    exec >&3 2>&4
    if [ "$failed" -ne 0 ]; then
        dump
        echo "---- the container's console (last lines)"
        tail -n 30 "$work/console.log" 2>/dev/null || true
    fi
    if [ -n "$nspawn_pid" ] && kill -0 "$nspawn_pid" 2>/dev/null; then
        # SIGTERM asks the container's systemd to power off.
        kill -TERM "$nspawn_pid" 2>/dev/null || true
        for _ in $(seq 60); do
            kill -0 "$nspawn_pid" 2>/dev/null || break
            sleep 0.5
        done
        kill -KILL "$nspawn_pid" 2>/dev/null || true
        wait "$nspawn_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    [ -z "${copy:-}" ] || rm -rf "$copy"
}
trap cleanup EXIT

# Reports go to the test's own output even from a step whose output is kept
# in a file.
exec 3>&1 4>&2
fail() {
    echo "FAIL: $*" >&4
    exit 1
}

# wait_until SECONDS WHAT COMMAND...: polls COMMAND once a second.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || fail "not within ${seconds} s: $what"
        sleep 1
    done
}

# --- The package, made as scripts/package.sh makes it (cpack -G DEB).
step "the package (cpack -G DEB)"
mkdir -p "$work/build"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack"
}
mv "$work"/cpack/tpg300-logger_*.deb "$work/build/"
deb=$(ls "$work"/build/tpg300-logger_*.deb)
basename "$deb"

# --- The root: what a Debian 12 with systemd needs to boot, the tools the
# README's commands use, and the package's dependencies (so that apt installs
# it without the network).
# The archive: the Debian entries of apt's own sources.
sources() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && sed -nE 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+(bookworm[^[:space:]]*)[[:space:]]+(.*)$/deb \2 \3 \4/p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # deb822 stanzas: one line per suite.
        awk 'function flush() { if (types ~ /(^| )deb( |$)/ && enabled != "no")
                                    for (i = 1; i <= ns; i++) if (s[i] ~ /^bookworm/)
                                        for (j = 1; j <= nu; j++) print "deb " u[j] " " s[i] " " comps
                                types = ""; enabled = ""; nu = 0; ns = 0; comps = "" }
             /^[[:space:]]*$/ { flush(); next }
             /^#/ { next }
             /^Types:/ { $1 = ""; types = $0 }
             /^Enabled:/ { enabled = tolower($2) }
             /^URIs:/ { nu = split(substr($0, 6), u, " ") }
             /^Suites:/ { ns = split(substr($0, 8), s, " ") }
             /^Components:/ { $1 = ""; comps = substr($0, 2) }
             END { flush() }' "$f"
    done
}
mapfile -t mirrors < <(sources | sort -u)
[ "${#mirrors[@]}" -gt 0 ] || fail "no Debian 12 (bookworm) entry in /etc/apt/sources.list{,.d}"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/\|.*//; s/\(.*\)//; s/:any//; s/[[:space:]]//g' | grep -v '^$')
# prometheus: the backfill recipe imports the service's files into Debian's own;
# openssl and apache2-utils (htpasswd): the README's TLS recipe (tls_recipe below).
packages=$(printf '%s\n' systemd systemd-sysv dbus sudo curl prometheus openssl apache2-utils "$depends" | sort -u | paste -sd, -)
aptopts=()
for kind in http https; do
    proxy=$(apt-config dump "Acquire::$kind::Proxy" | sed -nE "s/^Acquire::$kind::Proxy \"(.*)\";$/\1/p")
    [ -n "$proxy" ] && aptopts+=(--aptopt="Acquire::$kind::Proxy \"$proxy\"")
done
# A host name of its own that resolves (sudo asks for it), not the host's.
hook='echo tpg300-test >"$1/etc/hostname"; printf "127.0.0.1\tlocalhost\n127.0.1.1\ttpg300-test\n::1\tlocalhost\n" >"$1/etc/hosts"'
key=$(printf '%s\n' "${mirrors[@]}" "$packages" "$hook" | sha256sum | cut -c1-16)
root=$cache/root-$key
mkdir -p "$cache"
exec {lock}>"$cache/nspawn-root.lock"
flock "$lock"
if [ -d "$root" ]; then
    step "the Debian 12 root: cached in $root"
else
    step "the Debian 12 root: mmdebstrap from ${mirrors[0]} (cached in $root from now on)"
    printf '  %s\n' "${mirrors[@]}"
    echo "  packages: $packages"
    rm -rf "$root.new"
    mmdebstrap --variant=apt --include="$packages" "${aptopts[@]}" --customize-hook="$hook" bookworm "$root.new" "${mirrors[@]}" \
        >"$work/mmdebstrap.log" 2>&1 || {
        tail -n 40 "$work/mmdebstrap.log" >&2
        rm -rf "$root.new"
        fail "mmdebstrap"
    }
    mv "$root.new" "$root"
fi
# The copy this run boots, beside the cached root (a reflink where the file
# system can); copies left by a run that was killed are removed here.
for old in "$cache"/run-*; do
    [ -d "$old" ] || continue
    kill -0 "${old##*-}" 2>/dev/null || rm -rf "$old"
done
copy=$cache/run-$$
cp -a --reflink=auto "$root" "$copy"
flock -u "$lock"

# --- Boot the copy: the cached root itself is never written.
step "boot: systemd-nspawn --boot --private-network"
machine=tpg300-test-$$
systemd-nspawn --quiet --register=no --keep-unit --private-network \
    --machine="$machine" --directory="$copy" --console=read-only \
    --bind-ro="$work/build:/root/tpg300-logger/build" --boot </dev/null >"$work/console.log" 2>&1 &
nspawn_pid=$!
find_leader() {
    local child
    kill -0 "$nspawn_pid" 2>/dev/null || fail "systemd-nspawn ended: $(tail -n 5 "$work/console.log")"
    for child in $(pgrep -P "$nspawn_pid"); do
        if [ "$(cat "/proc/$child/comm" 2>/dev/null)" = systemd ]; then
            leader=$child
            return 0
        fi
    done
    return 1
}
wait_until 60 "the container's systemd" find_leader
booted() {
    local state
    state=$(in_ct systemctl is-system-running --wait 2>/dev/null) || true
    case "$state" in
        running) return 0 ;;
        degraded) echo "the container is degraded:"; in_ct systemctl --failed --no-pager; return 0 ;;
        *) return 1 ;;
    esac
}
wait_until 120 "the container booted" booted
echo "booted: $(in_ct sh -c '. /etc/os-release; echo "$PRETTY_NAME"'), $(in_ct systemctl --version | head -n1)"

# --- Install, as the README says.
step "install the package"
admin 'sudo apt install ./build/tpg300-logger_*.deb' </dev/null >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "apt install"
}
tail -n 3 "$work/apt.log"
in_ct getent passwd tpg300 >/dev/null || fail "the package did not create the user tpg300"
in_ct id -nG tpg300 | grep -qw dialout || fail "the user tpg300 is not in the group dialout"

readme_by_hand_start

# Data lines: the measurement lines of every campaign file so far.
data_lines() {
    in_ct sh -c "cat /var/lib/tpg300/$name/data/data_TPG300_2*.txt 2>/dev/null" |
        grep -cP '^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\t\d+\t' || true
}
main_pid() { in_ct systemctl show -p MainPID --value "$unit"; }
journal_cursor() { in_ct journalctl -u "$unit" -n 0 --show-cursor | sed -n 's/^-- cursor: //p'; }
journal_since() { in_ct journalctl --no-pager -u "$unit" -o cat --after-cursor="$1"; }
grows_from() { [ "$(data_lines)" -gt "$1" ]; }

# --- Enable and start, before any setting: it retries.
step "enable and start the service (no settings yet)"
admin 'sudo systemctl enable --now tpg300-logd@NAME'
in_ct systemctl is-enabled -q "$unit" || fail "$unit is not enabled"
active() { in_ct systemctl is-active -q "$unit"; }
wait_until 30 "$unit active" active
# data/ the service's; config/ root's, for the group tpg300 only (see tls_recipe).
owner=$(in_ct stat -c %U "/var/lib/tpg300/$name/data") || fail "no /var/lib/tpg300/$name/data"
[ "$owner" = tpg300 ] || fail "/var/lib/tpg300/$name/data belongs to $owner, not tpg300"
mode=$(in_ct stat -c '%U:%G %a' "/var/lib/tpg300/$name/config") || fail "no /var/lib/tpg300/$name/config"
[ "$mode" = "root:tpg300 750" ] || fail "/var/lib/tpg300/$name/config is $mode, not root:tpg300 750"

# --- The simulated controller, as a device the service may open.
step "the simulated controller"
admin 'sudo systemd-run --unit tpg300-sim -p User=tpg300 -p RuntimeDirectory=tpg300-sim tpg300-sim --link /run/tpg300-sim/tty'
sim_up() { in_ct test -c /run/tpg300-sim/tty; }
wait_until 20 "the simulator's device /run/tpg300-sim/tty" sim_up
echo "device: $(in_ct readlink /run/tpg300-sim/tty), $(in_ct stat -L -c '%U:%G %a' /run/tpg300-sim/tty)"

# --- Settings, reload, data and journal.
step "settings and reload"
admin "printf '/run/tpg300-sim/tty\\n4' | sudo tee /var/lib/tpg300/NAME/config/config_rs232.ini"
admin "printf '$delay' | sudo tee /var/lib/tpg300/NAME/config/config_parametres.ini"
echo
cursor=$(journal_cursor)
admin 'sudo systemctl reload tpg300-logd@NAME'
wait_until $((4 * delay + 20)) "three data lines in /var/lib/tpg300/$name/data" grows_from 2
admin 'ls /var/lib/tpg300/NAME/data'
journal_since "$cursor" | grep -q 'Programm number ==> 304120-C' ||
    fail "the journal has no Monitor line with the controller's program number"
echo "journal:"
admin 'journalctl -u tpg300-logd@NAME' | tail -n 3

# --- A hung logger: the watchdog kills it, systemd starts it again.
step "kill -STOP: the watchdog restarts it"
pid=$(main_pid)
cursor=$(journal_cursor)
in_ct kill -STOP "$pid"
new_pid() { local p; p=$(main_pid); [ "$p" != 0 ] && [ "$p" != "$pid" ]; }
wait_until 120 "a new main PID after the watchdog" new_pid
journal_since "$cursor" | grep -qi 'watchdog timeout' || fail "the journal does not tell of the watchdog timeout"
lines=$(data_lines)
wait_until $((3 * delay + 30)) "data lines from the restarted logger (PID $(main_pid))" grows_from "$lines"
echo "PID $pid stopped, PID $(main_pid) logs"

# --- A killed logger: started again.
step "kill -9: restarted"
pid=$(main_pid)
in_ct kill -KILL "$pid"
wait_until 60 "a new main PID after kill -9" new_pid
lines=$(data_lines)
wait_until $((3 * delay + 30)) "data lines after kill -9" grows_from "$lines"
echo "PID $pid killed, PID $(main_pid) logs"

# --- A clean stop: exit 0, the last line whole.
step "stop"
admin 'sudo systemctl stop tpg300-logd@NAME'
result=$(in_ct systemctl show -p Result -p ExecMainCode -p ExecMainStatus "$unit" | sort | paste -sd' ')
[ "$result" = "ExecMainCode=1 ExecMainStatus=0 Result=success" ] || fail "after stop: $result (want exit 0)"
echo "$result"
last=$(in_ct sh -c "ls /var/lib/tpg300/$name/data/data_TPG300_2*.txt | tail -n1")
in_ct tail -c 1 "$last" | od -An -c | grep -q '\\n' || fail "$last does not end with a line end"
in_ct tail -n 1 "$last" | grep -qP '^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\t\d+(\t[^\t]+){4}$' ||
    fail "the last line of $last is not a whole data line: $(in_ct tail -n 1 "$last")"

readme_service_user_by_hand
readme_backfill

# --- The controller off when the service starts, then on: logging begins
# within two delays (a few seconds more for a loaded machine).
step "controller absent at start, then present"
admin 'sudo systemctl stop tpg300-sim'
cursor=$(journal_cursor)
in_ct systemctl start "$unit"
retries() { journal_since "$cursor" | grep -q "Nouvel essai toutes les $delay s"; }
wait_until 30 "the journal tells of the retry" retries
lines=$(data_lines)
admin 'sudo systemd-run --unit tpg300-sim -p User=tpg300 -p RuntimeDirectory=tpg300-sim tpg300-sim --link /run/tpg300-sim/tty'
start=$SECONDS
wait_until $((2 * delay + 5)) "logging within two delays of the controller coming on" grows_from "$lines"
echo "logging $((SECONDS - start)) s after the controller came on (delay $delay s)"

# --- The hardening rating the README gives.
step "systemd-analyze security"
rating=$(admin 'systemd-analyze security tpg300-logd@NAME' | tail -n 1)
echo "$rating"
want=$(sed -nE 's/.*rates it about ([0-9.]+) \("([A-Z]+)"\).*/\2/p' <<<"$readme" | head -n 1)
[ -n "$want" ] || fail "the README gives no hardening rating"
grep -qw "$want" <<<"$rating" || fail "systemd-analyze rates the service \"$rating\", the README says $want"

# --- The metrics over HTTP, turned on with config_http.ini and a reload.
# This needs the HTTP setting read again at every start of a campaign; the
# steps after it run whatever its outcome, its failure is told at the end.
step "HTTP: config_http.ini, reload, /metrics"
admin "printf '127.0.0.1:19300' | sudo tee /var/lib/tpg300/NAME/config/config_http.ini"
echo
admin 'sudo systemctl reload tpg300-logd@NAME'
http_failure=
# An answer with a pressure of A1: the first reading of the new campaign.
metrics() {
    in_ct curl -fsS --max-time 5 http://127.0.0.1:19300/metrics >"$work/metrics" 2>/dev/null &&
        grep -q '^tpg300_pressure{circuit="A1"' "$work/metrics"
}
if ! (wait_until $((2 * delay + 20)) "a pressure on http://127.0.0.1:19300/metrics after the reload" metrics); then
    # Tells a reload that ignores the file from an endpoint that does not work.
    in_ct systemctl restart "$unit"
    if (wait_until 30 "metrics after a restart" metrics); then
        http_failure="no metrics after config_http.ini and a reload, but after a restart: the reload did not read config_http.ini"
    else
        http_failure="no metrics after config_http.ini, neither after a reload nor after a restart"
    fi
    [ -s "$work/metrics" ] && http_failure+=" (/metrics: $(grep -v '^#' "$work/metrics" | head -n 5))"
    echo "FAIL (told again at the end): $http_failure"
else
    admin 'curl -s http://127.0.0.1:19300/metrics' | grep '^tpg300_pressure'
fi

readme_alarm_check

# --- TLS and passwords for the service, as the README's "For the service, step
# by step" says, word for word; then the modes it promises, a config/ the
# service cannot write, and the metrics over https with the password only.
# Kept apart from the other recipes' steps; its failure is told at the end.
tls_failure=
tls_recipe() {
    local dir=/var/lib/tpg300/$name/config
    admin 'openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj /CN=lab-ca -keyout lab-ca.key -out lab-ca.pem' >/dev/null 2>&1 ||
        return 1
    admin 'openssl req -newkey rsa:2048 -nodes -subj /CN=gauge-hall-a -keyout tpg300.key -out tpg300.csr' >/dev/null 2>&1 ||
        return 1
    admin "printf 'subjectAltName=DNS:gauge-hall-a,IP:192.168.1.5\\n' > tpg300.ext" || return 1
    admin 'openssl x509 -req -in tpg300.csr -CA lab-ca.pem -CAkey lab-ca.key -CAcreateserial -days 365 -extfile tpg300.ext -out tpg300.pem' ||
        return 1
    admin 'openssl rand -base64 24 > tpg300.password' || return 1
    admin "printf 'tls_server_config:\\n  cert_file: tpg300.pem\\n  key_file: tpg300.key\\nbasic_auth_users:\\n  prometheus: %s\\n' \"\$(htpasswd -niBC 10 '' < tpg300.password | tr -d ':\\n')\" > config_web.yml" ||
        return 1
    admin 'sudo install -o root -g tpg300 -m 0640 tpg300.pem tpg300.key config_web.yml /var/lib/tpg300/NAME/config/' || return 1
    admin "printf '0.0.0.0:19300' | sudo tee /var/lib/tpg300/NAME/config/config_http.ini" || return 1
    echo
    admin 'sudo systemctl reload tpg300-logd@NAME' || return 1

    local f mode
    mode=$(in_ct stat -c '%U:%G %a' "$dir")
    [ "$mode" = "root:tpg300 750" ] || { echo "config/ is $mode, not root:tpg300 750"; return 1; }
    for f in tpg300.pem tpg300.key config_web.yml; do
        mode=$(in_ct stat -c '%U:%G %a' "$dir/$f")
        [ "$mode" = "root:tpg300 640" ] || { echo "config/$f is $mode, not root:tpg300 640"; return 1; }
    done
    if in_ct runuser -u nobody -- cat "$dir/config_web.yml" >/dev/null 2>&1; then
        echo "another user reads config_web.yml"
        return 1
    fi
    # In the service's own view of the file system, as root even: read-only.
    local pid
    pid=$(main_pid)
    if in_ct nsenter -t "$pid" -m -- sh -c "touch $dir/probe" 2>/dev/null; then
        echo "the service can write into config/"
        in_ct rm -f "$dir/probe"
        return 1
    fi
    in_ct nsenter -t "$pid" -m -- cat "$dir/config_web.yml" >/dev/null ||
        { echo "config_web.yml is not there for the service"; return 1; }
    https() {
        in_ct sh -c "cd /root/tpg300-logger && curl -sS --max-time 5 --cacert lab-ca.pem --resolve gauge-hall-a:19300:127.0.0.1 $1 https://gauge-hall-a:19300/metrics" >"$work/https" 2>&1
    }
    with_password() { https '-f -u "prometheus:$(cat tpg300.password)"' && grep -q '^tpg300_pressure{circuit="A1"' "$work/https"; }
    (wait_until $((2 * delay + 20)) "metrics over https with the password" with_password) || {
        head -n 5 "$work/https"
        return 1
    }
    https '-o /dev/null -w %{http_code}'
    [ "$(cat "$work/https")" = 401 ] || { echo "without the password: $(cat "$work/https")"; return 1; }
    echo "https://gauge-hall-a:19300/metrics: the metrics with the password, 401 without"
}
step "TLS and passwords for the service (the README's recipe)"
tls_recipe || {
    tls_failure="the README's TLS recipe for the service"
    echo "FAIL (told again at the end): $tls_failure"
}

# --- Disabled, then the package removed: the data stay.
step "disable, remove the package"
admin 'sudo systemctl disable --now tpg300-logd@NAME'
in_ct systemctl is-enabled -q "$unit" && fail "$unit is still enabled"
in_ct systemctl is-active -q "$unit" && fail "$unit still runs"
# apt asks before removing: the administrator answers yes.
admin 'sudo apt remove tpg300-logger' <<<y >"$work/remove.log" 2>&1 || {
    cat "$work/remove.log" >&2
    fail "apt remove"
}
in_ct test -e /usr/sbin/tpg300-logd && fail "/usr/sbin/tpg300-logd is still there after apt remove"
in_ct sh -c "ls /var/lib/tpg300/$name/data/data_TPG300_2*.txt" >/dev/null ||
    fail "the data files went with the package"
in_ct test -s "/var/lib/tpg300/$name/config/config_rs232.ini" || fail "the settings went with the package"

[ -z "$http_failure" ] || fail "$http_failure"
[ -z "$tls_failure" ] || fail "$tls_failure"
step "all steps passed"
failed=0
