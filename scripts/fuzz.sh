#!/usr/bin/env bash
# Fuzzes the input service's message handling (connections of every kind of peer writing any
# bytes, the seat changing hands, keys going down and up) with libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer, built with clang in ./build-fuzz. A finding stops the run and
# leaves its input in build-fuzz/findings/.
# Usage: scripts/fuzz.sh [seconds, default 300] [libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
shift || true
scripts/setup.sh clang libclang-rt-14-dev

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="${flags}" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DORVANE_BUILD_APP=OFF -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF -DORVANE_FUZZ=ON >/dev/null
cmake --build build-fuzz --target orvane-input-fuzz

mkdir -p build-fuzz/corpus build-fuzz/findings
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
build-fuzz/Orvane/InputService/orvane-input-fuzz -max_total_time="${seconds}" -max_len=4096 \
  -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 "$@" build-fuzz/corpus
