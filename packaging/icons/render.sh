#!/usr/bin/env bash
# Draws the PNG sizes of the application icon from its SVG. They are kept in the tree so the
# build needs no SVG renderer; run this again after changing the SVG (needs rsvg-convert, from
# librsvg2-bin, and optipng).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "${size}x${size}"
  rsvg-convert -w "$size" -h "$size" com.plexwyn.Orvane.svg -o "${size}x${size}/com.plexwyn.Orvane.png"
  optipng -quiet -o5 -strip all "${size}x${size}/com.plexwyn.Orvane.png"
done
