#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up and a build of the two programs it runs, then the logger on the
# simulated controller: a simulator on a pseudo-terminal, and a working
# directory demo/ whose settings point the logger at it (9600 baud, a
# measurement every 5 seconds) with the README's example alarm rules; the
# simulator pumps down in two minutes and lets air in three minutes after the
# start, for a minute, so that the rules fire. Closing the logger stops the
# simulator. It speaks the user's language, as the programs do.
set -euo pipefail
cd "$(dirname "$0")/.."
SETUP_NO_BUILD=1 scripts/setup.sh
# Only the logger and the simulator, not the tests and benchmarks, in build/
# like the other scripts (configured there if it is not yet).
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tpg300-logger tpg300-sim

top=$(pwd)
mkdir -p demo/config demo/data
link="$top/demo/ttyTPG300"

# English under an English locale, French otherwise, chosen as the programs
# choose (src/i18n): nothing but French when the messages locale (LC_ALL,
# else LC_MESSAGES, else LANG) is unset, C or POSIX; otherwise the first
# language of LANGUAGE (a colon-separated list), or of that locale when
# LANGUAGE is unset, that is English or French.
english=false
messages=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
case "${messages%%.*}" in
    '' | C | POSIX) ;;
    *)
        if [ -n "${LANGUAGE:-}" ]; then IFS=: read -r -a wanted <<<"$LANGUAGE"; else wanted=("$messages"); fi
        for entry in "${wanted[@]}"; do
            language=${entry%%[!A-Za-z]*}
            case "${language,,}" in
                en) english=true; break ;;
                fr) break ;;
            esac
        done
        ;;
esac
say() { if $english; then echo "$2"; else echo "$1"; fi; }

build/bin/tpg300-sim --baud 9600 --link "$link" --pump-down 120 --leak 180/60 >demo/sim.log 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done

# The settings files hold bare values: port name, line end, baud-rate index
# (4 is 9600); the delay in seconds, no line end.
printf '%s\n4' "$link" >demo/config/config_rs232.ini
printf '5' >demo/config/config_parametres.ini
# The README's example alarm rules as written there, without its command.
sed -n '/^    # Alarmes de pression$/,/^    commande=/p' README.md | sed 's/^    //' | grep -v '^commande=' \
    >demo/config/config_alarmes.ini

say "Contrôleur simulé sur $link ; les fichiers de données vont dans demo/data/." \
    "Simulated controller on $link; data files go to demo/data/."
say "Appuyer sur « Démarrage » pour commencer une campagne. Alarmes : demo/config/config_alarmes.ini (A1 en alarme vers 3 min 30 s)." \
    "Press \"Start\" to begin a campaign. Alarms: demo/config/config_alarmes.ini (A1 in alarm at about 3 min 30 s)."
cd demo
"$top/build/bin/tpg300-logger" "$@"
