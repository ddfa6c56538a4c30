# SPDX-License-Identifier: GPL-3.0-or-later
# What the virtual machine's tests share, sourced by each: the checks that
# skip without root or the tools, a run folder removed at the end, this
# build's package, the cached image and the accelerator.
# Sets: run, debs, image, accel; uses build, here, cache and vm_tools (the
# further commands a test needs).

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "needs root (mmdebstrap, the image's files)"
for tool in qemu-system-x86_64 qemu-img mmdebstrap mkfs.ext4 python3 ${vm_tools:-}; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh vm)"
done

run=$(mktemp -d "${TMPDIR:-/tmp}/tpg300-vm.XXXXXX")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    if [ "${keep:-}" != 1 ]; then rm -rf "$run"; else echo "kept: $run"; fi
}
trap cleanup EXIT
trap 'echo "FAIL: stopped by a signal" >&2; exit 143' TERM INT HUP
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

# The package of this build, as check_deb.sh makes it.
if [ -n "${TPG300_VM_DEB:-}" ]; then
    debs=("$TPG300_VM_DEB")
else
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$run/deb" >"$run/cpack.log" 2>&1 ||
        { cat "$run/cpack.log" >&2; fail "cpack"; }
    debs=("$run"/deb/tpg300-logger_*.deb)
fi
[ -f "${debs[0]}" ] || fail "no package: ${debs[0]}"

# The image: its packages are the package's dependencies (installed offline in
# the guest), so the cache key follows them.
mapfile -t depends < <(dpkg-deb -f "${debs[0]}" Depends | tr ',' '\n' | sed -E 's/\(.*\)//; s/\|.*//; s/ //g' | grep .)
echo "image: making or reusing one in $cache"
image=$(bash "$here/make_image.sh" "$cache" "${depends[@]}" 2>"$run/image.log") ||
    { tail -30 "$run/image.log" >&2; fail "the image could not be made"; }

# KVM where it works, else TCG. Nested, /dev/kvm may open and yet never run
# the guest's kernel: a short boot of the kernel alone tells.
accel=(-accel tcg)
if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    timeout 20 qemu-system-x86_64 -accel kvm -cpu host -m 256 -nographic -nodefaults -no-reboot \
        -kernel "$image/vmlinuz" -append "console=ttyS0 panic=-1" \
        -serial "file:$run/kvm-probe.log" >/dev/null 2>&1 || true
    grep -q 'Linux version' "$run/kvm-probe.log" 2>/dev/null && accel=(-accel kvm -cpu host)
fi
echo "accelerator: ${accel[1]}"
