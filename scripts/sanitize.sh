#!/usr/bin/env bash
# The test suite under the sanitizers: the whole suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then the tests
# that involve the pacing thread built with ThreadSanitizer (build-tsan/).
# Any sanitizer report fails the test it occurs in, and so this script.
set -euo pipefail
cd "$(dirname "$0")/.."
SETUP_NO_BUILD=1 scripts/setup.sh

top=$(pwd)
jobs=$(nproc)
ctest_jobs=$(( jobs < 4 ? jobs : 4 ))

# Compiler warnings are checked by the ordinary build; the sanitizers'
# instrumentation makes some of gcc's flow warnings unreliable.
configure() { # build-dir, sanitizer flags
    cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Debug -DTPG300_WERROR=OFF \
        -DCMAKE_CXX_FLAGS="$2 -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$2" >/dev/null
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: whole suite (build-asan/)"
configure build-asan "-fsanitize=address,undefined"
cmake --build build-asan -j"$jobs"
(
    cd build-asan
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$top/scripts/sanitizers/lsan.supp:print_suppressions=0"
    ctest --output-on-failure -j"$ctest_jobs" --timeout 900
)

# The tests that run a campaign, and with it the pacing thread.
thread_tests='^(test_campaign|test_shutdown|test_faults|test_dialogs)$'
echo "== ThreadSanitizer: pacing-thread tests (build-tsan/)"
configure build-tsan "-fsanitize=thread"
cmake --build build-tsan -j"$jobs" --target test_campaign test_shutdown test_faults test_dialogs
(
    cd build-tsan
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/scripts/sanitizers/tsan.supp"
    ctest --output-on-failure -j"$ctest_jobs" --timeout 900 -R "$thread_tests"
)
