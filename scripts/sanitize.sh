#!/usr/bin/env bash
# Builds everything with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer in
# ./build-sanitize and runs every test under them. Any report fails the test that made it.
# Usage: scripts/sanitize.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

sanitizers="address,undefined"
# GCC 12 refuses a constant expression that compares a table entry's address with null when the
# null checks are on; AddressSanitizer still stops at any null dereference.
flags="-fsanitize=${sanitizers} -fno-sanitize=null,nonnull-attribute,returns-nonnull-attribute"
flags+=" -fno-sanitize-recover=all -fno-omit-frame-pointer -g"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The test executables are run while building, to list their tests: the options hold then too.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
export QT_QPA_PLATFORM=offscreen

# GCC 12 can crash loading a precompiled header built with the sanitizers, so none are used.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="${flags}" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=${sanitizers}" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=${sanitizers}" \
  -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
  -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize

ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" "$@"
