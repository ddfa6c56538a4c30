#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A bootable Debian 12 for the hot-plug test: its kernel, its initrd and an
# ext4 root image, made once with mmdebstrap from the archive apt uses here and
# kept in CACHE_DIR/<key>/, the key being this script and the package list.
# The cached files are only ever read: a run boots a qcow2 overlay of them.
# Usage: make_image.sh CACHE_DIR PACKAGE... ; prints the image's folder.
set -euo pipefail
cache=$1
shift
packages=(linux-image-amd64 systemd-sysv udev kmod "$@")
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)
key=$( { cat "$0"; printf '%s\n' "${packages[@]}"; } | sha256sum | cut -c1-16)
image=$cache/$key
# One maker at a time; a run that waited finds the image made.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$image/done" ]; then
    echo "$image"
    exit 0
fi

# The mirrors of this machine's Debian 12 sources, one-line and deb822 alike.
mirrors=()
while read -r uri suites; do
    for suite in $suites; do
        case "$suite" in bookworm|bookworm-*) mirrors+=("deb $uri $suite main") ;; esac
    done
done < <(
    {
        grep -hE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed -E 's/^deb +(\[[^]]*\] +)?//' | awk '{print $1, $2}'
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            awk 'BEGIN{RS=""; FS="\n"}
                 { t=""; u=""; s="";
                   for (i = 1; i <= NF; i++) {
                       if ($i ~ /^Types:/) t = $i
                       if ($i ~ /^URIs:/) { u = $i; sub(/^URIs: */, "", u) }
                       if ($i ~ /^Suites:/) { s = $i; sub(/^Suites: */, "", s) }
                   }
                   if (t ~ /(^| )deb( |$)/ && u != "") { split(u, us, " "); print us[1], s } }' "$f"
        done
    } | sort -u
)
[ ${#mirrors[@]} -gt 0 ] || mirrors=("deb http://deb.debian.org/debian bookworm main")

options=()
proxy=$(apt-config shell p Acquire::http::Proxy | sed -n "s/^p='\(.*\)'$/\1/p")
[ -n "$proxy" ] && options+=("--aptopt=Acquire::http::Proxy \"$proxy\"")

work=$(mktemp -d "$cache/.new.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
# The guest runs what the test's second disk brings (guest.sh), once booted.
mmdebstrap --variant=minbase --mode=root --quiet "${options[@]}" \
    --include="$(IFS=,; echo "${packages[*]}")" \
    --customize-hook='echo tpg300-vm >"$1/etc/hostname"' \
    --customize-hook='cat >"$1/etc/systemd/system/tpg300-vmtest.service" <<UNIT
[Unit]
Description=Hot-plug test run from the second disk
BindsTo=dev-vdb.device
After=dev-vdb.device

[Service]
Type=simple
ExecStart=/bin/sh -c "mkdir -p /run/vmtest && mount -o ro /dev/vdb /run/vmtest && exec /bin/bash /run/vmtest/guest.sh"

[Install]
WantedBy=multi-user.target
UNIT' \
    --customize-hook='chroot "$1" systemctl enable tpg300-vmtest.service' \
    --customize-hook='rm -f "$1"/etc/machine-id && touch "$1"/etc/machine-id' \
    bookworm "$tree" "${mirrors[@]}" >&2
kernel=$(ls "$tree"/boot/vmlinuz-* | sort -V | tail -1)
cp "$kernel" "$work/vmlinuz"
cp "$tree/boot/initrd.img-${kernel##*/vmlinuz-}" "$work/initrd.img"
mkfs.ext4 -q -L root -d "$tree" "$work/root.img" 3G >&2
rm -rf "$tree"
printf '%s\n' "${packages[@]}" >"$work/packages"
touch "$work/done"
rm -rf "$image"
mv "$work" "$image"
trap - EXIT
echo "$image"
