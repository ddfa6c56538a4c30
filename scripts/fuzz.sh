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
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}" fuzz_httpfeeder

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
# The endpoint's request parser against h11 (python3-h11), over mutated
# requests on loopback, the endpoint built with the sanitizers: bounded by
# HTTP_COMPARE_COUNT requests (default 1000, about 20 s).
feeder_dir=$(mktemp -d)
mkdir -p "$feeder_dir/data"
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
build-fuzz/fuzz/fuzz_httpfeeder --http "127.0.0.1:$port" --dir "$feeder_dir" >"$feeder_dir/feeder.log" 2>&1 &
feeder=$!
for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done
echo "== the request parser against h11: ${HTTP_COMPARE_COUNT:-1000} mutated requests"
compare=0
/usr/bin/python3 fuzz/httpcompare.py "$port" "${HTTP_COMPARE_COUNT:-1000}" "${HTTP_COMPARE_SEED:-29}" || compare=1
if ! kill -0 "$feeder" 2>/dev/null; then
    compare=1 # it died: a sanitizer report, below
fi
kill "$feeder" 2>/dev/null || true
wait "$feeder" 2>/dev/null || true
if [ "$compare" != 0 ] || grep -q 'Sanitizer' "$feeder_dir/feeder.log"; then
    cat "$feeder_dir/feeder.log" >&2
    rm -rf "$feeder_dir"
    echo "The request parser differs from h11, or the endpoint failed under the sanitizers." >&2
    exit 1
fi
rm -rf "$feeder_dir"
echo "Fuzzing: no crash, no broken invariant, no sanitizer report."
