#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# systemd-analyze verify on the template unit, with its program pointed at
# this build; also prints the hardening score.
set -euo pipefail
template=$1 program=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sed "s#@TPG300_LOGD@#$program#" "$template" >"$dir/tpg300-logd@.service"
ln -s tpg300-logd@.service "$dir/tpg300-logd@demo.service"
cd "$dir"
# Not installed here: its manual page, which verify would otherwise look up.
systemd-analyze verify --man=no ./tpg300-logd@demo.service
systemd-analyze security --offline=yes ./tpg300-logd@demo.service | tail -1
