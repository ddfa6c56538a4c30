#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# usage: check_translations.sh LUPDATE SOURCE_DIR
# Runs lupdate on the sources into a copy of each translations/*.ts and
# fails on a source text without its translation, or on a translation whose
# source text is gone from the code; prints lupdate's report.
set -eu
lupdate=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
shopt -s nullglob
files=("$source"/translations/tpg300_*.ts)
if [ ${#files[@]} -eq 0 ]; then
    echo "no translations/tpg300_*.ts" >&2
    exit 1
fi
for ts in "${files[@]}"; do
    copy=$work/$(basename "$ts")
    cp "$ts" "$copy"
    # The same options as the update of the .ts (README, "Adding a language").
    (cd "$source" && "$lupdate" -locations none -extensions cpp,h,ui src plot -ts "$copy") | tee "$work/report"
    if grep -q 'type="unfinished"' "$copy"; then
        echo "$(basename "$ts"): texts without a translation:" >&2
        grep -B2 'type="unfinished"' "$copy" | grep '<source>' >&2 || true
        status=1
    fi
    if grep -q 'type="vanished"\|type="obsolete"' "$copy"; then
        echo "$(basename "$ts"): translations of texts no longer in the code:" >&2
        grep -B2 'type="vanished"\|type="obsolete"' "$copy" | grep '<source>' >&2 || true
        status=1
    fi
    if ! grep -q 'Found [0-9]* source text(s) (0 new' "$work/report"; then
        echo "$(basename "$ts"): lupdate found new source texts" >&2
        status=1
    fi
done
exit $status
