#!/usr/bin/env bash
# Configures and builds into ./build (Ninja, Release). Arguments go to the build, e.g.
# `scripts/build.sh --target OrvaneEngineBench`. ORVANE_WERROR=ON turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_WERROR="${ORVANE_WERROR:-OFF}" >/dev/null
cmake --build build "$@"
