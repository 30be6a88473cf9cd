#!/usr/bin/env bash
# Renders the screens and components for people to look at: runs every test named *Review*
# (they are not part of scripts/test.sh) and writes the pictures to build/renders/.
# Usage: scripts/renders.sh [gtest filter, default *Review*]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
out="$PWD/build/renders"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen ORVANE_REVIEW_DIR="$out"
filter="${1:-*Review*}"
for exe in $(find "$PWD/build" -name '*Tests' -type f -perm -u+x | sort); do
  # Renders write into the current folder when they are given none: keep them in one place.
  (cd "$out" && "$exe" --gtest_filter="$filter" --gtest_also_run_disabled_tests --gtest_brief=1)
done
echo "Pictures in $out"
