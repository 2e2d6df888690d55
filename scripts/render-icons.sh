#!/usr/bin/env bash
# Renders the programs' icon, shell/desktop/icons/quillmoor.svg, into the PNG
# sizes that are committed beside it. Run after changing the drawing; the
# build itself needs no SVG renderer. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
icons="$(cd "$(dirname "$0")/.." && pwd)/shell/desktop/icons"
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" "$icons/quillmoor.svg" --output "$icons/quillmoor-$size.png"
done
