#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The setup program under Wine: a silent install in English and one in
# French (their Start-menu entries), the installed daemon runs from its
# folder on the DLLs installed beside it, the service as an option, and the
# uninstaller removes programs, entries, service and registry keys.
# Usage: check_setup.sh SETUP.exe WORK_DIR
set -euo pipefail
setup=$1 work=$2
. "$(dirname "$0")/winetest.sh"
[ -f "$setup" ] || skip "no setup program at $setup (makensis missing?)"
trap end_prefix EXIT
new_prefix "$work/prefix"

# The entries go to the installing user's Start menu.
menu=$WINEPREFIX/drive_c/users/$USER/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
uninst='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tpg300-logger'
registered() { on_wine reg query "$uninst" >/dev/null 2>&1; }
# Wine's sc.exe has no "qc": the service's registration is read from the registry.
service_key='HKLM\System\CurrentControlSet\Services\tpg300-logd'
service_known() { on_wine reg query "$service_key" >/dev/null 2>&1; }

step "silent install, English"
install_setup "$setup" 'C:\TPG300' /LANG=en
folder=$(unix_path 'C:\TPG300')
for f in tpg300-logger.exe tpg300-logd.exe uninstall.exe qt.conf Qt6Core.dll Qt6Widgets.dll \
    Qt6SerialPort.dll Qt6HttpServer.dll libssl-3-x64.dll libcrypt-2.dll libstdc++-6.dll \
    platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qopensslbackend.dll translations/qtbase_fr.qm; do
    [ -f "$folder/$f" ] || fail "not installed: $f"
done
[ -f "$menu/TPG 300 Logger/TPG 300 Logger.lnk" ] || { ls -R "$menu" >&2; fail "no English Start-menu entry"; }
[ -f "$menu/TPG 300 Logger/Uninstall TPG 300 Logger.lnk" ] || fail "no English uninstall entry"
registered || fail "no uninstall entry in the registry"
service_known && fail "the service was installed without being asked for"
[ -d "$WINEPREFIX/drive_c/users/$USER/Documents/tpg300/data" ] || fail "no tpg300 folder in the documents"

step "the installed daemon runs on the installed DLLs"
version=$(on_wine 'C:\TPG300\tpg300-logd.exe' --version 2>&1 | tr -d '\r') || fail "tpg300-logd --version: $version"
grep -q '^tpg300-logd [0-9]' <<<"$version" || fail "tpg300-logd --version said: $version"
echo "$version"

step "uninstall"
on_wine 'C:\TPG300\uninstall.exe' /S '_?=C:\TPG300' || fail "the uninstaller failed"
for f in tpg300-logger.exe tpg300-logd.exe Qt6Core.dll platforms/qwindows.dll; do
    [ ! -e "$folder/$f" ] || fail "left after uninstalling: $f"
done
[ ! -e "$menu/TPG 300 Logger" ] || fail "Start-menu entries left after uninstalling"
registered && fail "uninstall entry left in the registry"

step "silent install, French, with the service"
install_setup "$setup" 'C:\Enregistreur' /LANG=fr /SERVICE
[ -f "$menu/Enregistreur TPG 300/Enregistreur TPG 300.lnk" ] || { ls -R "$menu" >&2; fail "no French Start-menu entry"; }
[ -f "$menu/Enregistreur TPG 300/Désinstaller l'enregistreur TPG 300.lnk" ] || fail "no French uninstall entry"
service_known || fail "the service was not installed with /SERVICE"
on_wine reg query "$service_key" /v ImagePath | tr -d '\r' | grep -F 'C:\Enregistreur\tpg300-logd.exe --service' ||
    fail "the service does not run the installed daemon"

step "uninstall with the service"
on_wine 'C:\Enregistreur\uninstall.exe' /S '_?=C:\Enregistreur' || fail "the uninstaller failed"
service_known && fail "the service is left after uninstalling"
[ ! -e "$menu/Enregistreur TPG 300" ] || fail "French Start-menu entries left after uninstalling"
echo "setup program: installed, run, uninstalled"
