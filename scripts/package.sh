#!/usr/bin/env bash
# Builds the Debian package build/orvane_<version>_amd64.deb from the install rules, with its
# library dependencies read from the programs, and checks it with lintian (an error fails).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target OrvaneInstalledFiles
cpack --config build/CPackConfig.cmake -B build
deb=$(ls -t build/orvane_*_amd64.deb | head -n 1)
echo "Package: $deb"
lintian "$deb"
