#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -x build/Orvane/App/Orvane ]; then
  exec build/Orvane/App/Orvane "$@"
fi
echo "The application window is not there yet: this build holds the libraries and their tests."
echo "Run scripts/test.sh to exercise them."
