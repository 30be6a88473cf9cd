#!/usr/bin/env bash
# Installs what is missing, builds the application (optimised, without the tests) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target Orvane
exec build/Orvane/App/Orvane "$@"
