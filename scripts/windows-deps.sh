#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The libraries of the Windows build, cross-built for x86_64-w64-mingw32 from
# Debian 12's own source packages (apt-get source, Debian's patches applied):
# Qt 6.4 (Core, Gui, Widgets, Network, Concurrent, Test,
# SerialPort, HttpServer), OpenSSL, yaml-cpp and libxcrypt. (QCustomPlot is
# not among them: the plot program also needs Qt Svg, whose Debian source
# cannot be had from the archive, so the Windows build leaves the plot out.)
#
# The result is kept in $TPG300_WINDOWS_CACHE (default /var/cache/tpg300-windows),
# in a folder named after a hash of its inputs (this script, the toolchain
# file, the source package versions, the compiler and host Qt versions), so a
# change of any of them builds anew and an unchanged one costs nothing. The
# last line printed is that folder (the -DTPG300_WINDOWS_PREFIX of the build).
#
# Without root the cache is only read: a missing one is reported (exit 77).
# WINDOWS_DEPS_JOBS sets the parallel jobs (default 6).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${TPG300_WINDOWS_CACHE:-/var/cache/tpg300-windows}
jobs=${WINDOWS_DEPS_JOBS:-6}
host=x86_64-w64-mingw32
toolchain=$here/cmake/mingw-w64-x86_64.cmake
log() { echo "== $(date -u +%H:%M:%S) $*" >&2; }

# The source packages, in build order (OpenSSL before Qt: Qt Network's TLS
# backend is built against it, as Debian's is).
packages=(openssl qt6-base qt6-serialport qt6-httpserver yaml-cpp libxcrypt)

# The newest version apt offers of a source package (what apt-get source takes).
source_version() {
    apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' |
        while read -r v; do echo "$v"; done | sort -V | tail -n 1
}

# A deb-src entry beside each deb entry of the Debian archive apt uses.
ensure_deb_src() {
    local list=/etc/apt/sources.list.d/tpg300-deb-src.sources
    if [ -z "$(source_version qt6-base)" ]; then
        [ -e "$list" ] || {
            log "adding deb-src entries ($list)"
            for f in /etc/apt/sources.list.d/debian.sources; do
                [ -e "$f" ] && sed 's/^Types: deb$/Types: deb-src/' "$f"
            done >"$list"
            [ -s "$list" ] || printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
                'Suites: bookworm bookworm-updates' 'Components: main' \
                'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' >"$list"
        }
        apt-get update -q >&2
    fi
}

is_root() { [ "$(id -u)" -eq 0 ]; }

if is_root; then ensure_deb_src; fi
versions=()
for p in "${packages[@]}"; do
    v=$(source_version "$p")
    if [ -z "$v" ]; then
        echo "SKIP: no deb-src entry for $p (run as root once: $0)" >&2
        exit 77
    fi
    versions+=("$p=$v")
done

key=$( {
    cat "$0" "$toolchain"
    printf '%s\n' "${versions[@]}"
    dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
        qt6-base-dev-tools 2>/dev/null
} | sha256sum | cut -c1-16)
prefix=$cache/$key
if [ -e "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
if ! is_root; then
    echo "SKIP: the Windows libraries are not built yet ($prefix); run $0 as root" >&2
    exit 77
fi
for tool in $host-g++-posix makensis wine dpkg-source autoreconf ninja; do
    command -v "$tool" >/dev/null ||
        { echo "$tool is missing (scripts/setup.sh windows)" >&2; exit 1; }
done

mkdir -p "$cache/sources" "$prefix"
work=$prefix/.work
mkdir -p "$work"
exec 3>>"$prefix/.build.log"
started=$(date +%s)

# Unpacks a source package (patched) into $work/NAME and prints the folder.
unpack() {
    local name=$1 pinned dsc version
    for pinned in "${versions[@]}"; do [ "${pinned%%=*}" = "$name" ] && break; done
    version=${pinned#*=}
    dsc=$cache/sources/${name}_${version#*:}.dsc # an epoch is not part of the file name
    if [ ! -e "$dsc" ]; then
        log "apt-get source $pinned"
        (cd "$cache/sources" && apt-get source --download-only -q "$pinned" >&3 2>&1)
    fi
    rm -rf "$work/$name"
    dpkg-source --no-check -x "$dsc" "$work/$name" >&3 2>&1
    echo "$work/$name"
}

done_step() { [ -e "$work/$1.done" ]; }
mark() { touch "$work/$1.done"; }

# Common CMake arguments of the CMake-built parts.
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTPG300_WINDOWS_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")

build_openssl() {
    local src; src=$(unpack openssl)
    log "OpenSSL"
    # Shared libraries (libcrypto-3-x64.dll, libssl-3-x64.dll), no tests, no docs.
    (cd "$src" && ./Configure mingw64 --cross-compile-prefix=$host- --prefix="$prefix" \
        --libdir=lib shared no-tests >&3 2>&1 &&
        make -j"$jobs" build_libs >&3 2>&1 && make install_dev install_runtime_libs >&3 2>&1)
}

build_qtbase() {
    local src; src=$(unpack qt6-base)
    log "qtbase (about 4 min at 6 jobs)"
    # Only what the programs and their tests use. Debian's source drops the
    # tablet header (wintab); OpenGL in every form stays out (the widgets
    # draw with the raster engine); Windows draws text without FreeType; no
    # JPEG or GIF images, no printing, no TUIO touch input; pkg-config is off
    # so that nothing of the build machine's own libraries is taken.
    cmake -S "$src" -B "$work/qtbase-build" "${cmake_cross[@]}" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DBUILD_SHARED_LIBS=ON -DFEATURE_pkg_config=OFF \
        -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_zstd=OFF \
        -DFEATURE_openssl=ON -DINPUT_openssl=linked -DOPENSSL_ROOT_DIR="$prefix" \
        -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_freetype=OFF -DFEATURE_tuiotouch=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_concurrent=ON -DFEATURE_testlib=ON \
        -DFEATURE_widgets=ON -DFEATURE_network=ON >&3 2>&1
    cmake --build "$work/qtbase-build" -j"$jobs" >&3 2>&1
    cmake --install "$work/qtbase-build" --strip >&3 2>&1
}

# A Qt module on top of the qtbase above (qt-configure-module's way).
build_qtmodule() {
    local name=$1; shift
    local src; src=$(unpack "$name")
    log "$name"
    cmake -S "$src" -B "$work/$name-build" "${cmake_cross[@]}" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@" >&3 2>&1
    cmake --build "$work/$name-build" -j"$jobs" >&3 2>&1
    cmake --install "$work/$name-build" --strip >&3 2>&1
}

build_yamlcpp() {
    local src; src=$(unpack yaml-cpp)
    log "yaml-cpp"
    cmake -S "$src" -B "$work/yaml-cpp-build" "${cmake_cross[@]}" -DYAML_BUILD_SHARED_LIBS=ON \
        -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF >&3 2>&1
    cmake --build "$work/yaml-cpp-build" -j"$jobs" >&3 2>&1
    cmake --install "$work/yaml-cpp-build" --strip >&3 2>&1
}

build_libxcrypt() {
    local src; src=$(unpack libxcrypt)
    log "libxcrypt"
    # Its warnings are errors by default (mingw's headers give some); PE
    # files have no symbol versions; libtool makes a DLL only when told
    # that it has no undefined symbols.
    (cd "$src" && autoreconf -fi >&3 2>&1 &&
        ./configure --host=$host --prefix="$prefix" --disable-werror --disable-symvers --disable-static \
            --enable-shared --enable-hashes=strong,glibc --enable-obsolete-api=no >&3 2>&1 &&
        make -j"$jobs" LDFLAGS=-no-undefined >&3 2>&1 && make install LDFLAGS=-no-undefined >&3 2>&1)
}

step() {
    local name=$1; shift
    done_step "$name" && return 0
    local t0; t0=$(date +%s)
    if ! "$@"; then
        echo "building $name failed; the last lines of $prefix/.build.log:" >&2
        tail -n 40 "$prefix/.build.log" >&2
        exit 1
    fi
    log "$name: $(( $(date +%s) - t0 )) s"
    mark "$name"
}

step openssl build_openssl
step qtbase build_qtbase
step qtserialport build_qtmodule qt6-serialport
# Qt HttpServer uses Qt WebSockets only when it is there; it is not needed.
step qthttpserver build_qtmodule qt6-httpserver -DCMAKE_DISABLE_FIND_PACKAGE_Qt6WebSockets=ON
step yamlcpp build_yamlcpp
step libxcrypt build_libxcrypt

rm -rf "$work"
printf '%s\n' "${versions[@]}" >"$prefix/.versions"
log "Windows libraries ready in $(( $(date +%s) - started )) s: $(du -sh "$prefix" | cut -f1)"
touch "$prefix/.complete"
# One set at a time: the older ones go, "latest" names this one.
for old in "$cache"/*/; do
    old=${old%/}
    [ "$old" = "$prefix" ] || [ "$old" = "$cache/sources" ] || rm -rf "$old"
done
ln -sfn "$key" "$cache/latest"
echo "$prefix"
