#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzing: builds the libFuzzer targets with clang (build-fuzz/), then runs each
# for FUZZ_SECONDS (default 60) on a copy of its seed corpus in fuzz/corpus/.
# Fails on any crash, broken invariant, hang or sanitizer report; the input
# that caused it is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
SETUP_NO_BUILD=1 scripts/setup.sh fuzz

seconds=${FUZZ_SECONDS:-60}
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTPG300_FUZZ=ON -DBUILD_TESTING=OFF -DTPG300_WERROR="$werror" >/dev/null
targets=(decoders replyreader settings transactions)
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$target
    rm -rf "$corpus"
    mkdir -p "$corpus"
    cp fuzz/corpus/"$target"/* "$corpus"/
    echo "== fuzz_$target: ${seconds} s"
    build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$target"- "$corpus"
done
echo "Fuzzing: no crash, no broken invariant, no sanitizer report."
