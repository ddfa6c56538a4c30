#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The test suite under the sanitizers: the whole suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then the tests
# that run the pacing thread built with ThreadSanitizer (build-tsan/).
# Any sanitizer report fails its test, and so this script.
set -euo pipefail
cd "$(dirname "$0")/.."
SETUP_NO_BUILD=1 scripts/setup.sh

top=$(pwd)
jobs=$(nproc)
ctest_jobs=$(( jobs < 4 ? jobs : 4 ))

# Compiler warnings are checked by the ordinary build; the sanitizers'
# instrumentation makes some of gcc's flow warnings unreliable.
configure() { # build directory, sanitizer flags, further cmake arguments
    local dir=$1 flags=$2
    shift 2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DTPG300_WERROR=OFF \
        -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" "$@" >/dev/null
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite (build-asan/)"
configure build-asan "-fsanitize=address,undefined"
cmake --build build-asan -j"$jobs"
(
    cd build-asan
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export ASAN_OPTIONS=detect_leaks=1
    ctest --output-on-failure -j"$ctest_jobs"
)

echo "== ThreadSanitizer: the pacing-thread tests (build-tsan/)"
# Tells ThreadSanitizer about the waits inside Qt's uninstrumented libraries
# (see the file); linked into every program of this build.
mkdir -p build-tsan
# shellcheck disable=SC2046 # pkg-config prints several flags
g++ -std=c++17 -fPIC -g -O1 -fsanitize=thread -Wall -Wextra $(pkg-config --cflags Qt6Core) \
    -c scripts/sanitizers/tsan_qt_sync.cpp -o build-tsan/tsan_qt_sync.o
configure build-tsan "-fsanitize=thread" \
    -DCMAKE_CXX_STANDARD_LIBRARIES="$top/build-tsan/tsan_qt_sync.o -lQt6Core"
thread_tests=(test_enginepacing test_enginestart test_campaignwindow test_shutdown test_faults test_dialogs)
cmake --build build-tsan -j"$jobs" --target "${thread_tests[@]}"
(
    cd build-tsan
    # die_after_fork=0: the fault tests run mount(8) through QProcess.
    export TSAN_OPTIONS="halt_on_error=1:die_after_fork=0:second_deadlock_stack=1:suppressions=$top/scripts/sanitizers/tsan.supp"
    ctest --output-on-failure -j"$ctest_jobs" -R "^($(IFS='|'; echo "${thread_tests[*]}"))\$"
)
