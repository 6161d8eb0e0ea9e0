#!/usr/bin/env bash
# Renders the PNG sizes of tarvo.svg with ImageMagick's own drawing (Debian's ImageMagick may
# lack an SVG reader). Keep the shapes in step with tarvo.svg; run after changing it.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
    -fill '#2a56b0' -draw 'roundrectangle 16,24 239,231 28,28' \
    -fill '#0f2557' -draw 'roundrectangle 36,44 219,83 8,8' \
    -fill '#7cf27c' -draw 'circle 58,64 66,64' \
    -fill '#2f5bb8' -draw 'roundrectangle 76,58 195,69 6,6' \
    -fill '#ffffff' -draw 'roundrectangle 48,168 75,211 4,4' \
    -draw 'roundrectangle 92,144 119,211 4,4' \
    -draw 'roundrectangle 136,124 163,211 4,4' \
    -fill '#ffcf3f' -draw 'roundrectangle 180,100 207,211 4,4' \
    -depth 8 tarvo-256.png
for s in 16 22 24 32 48 64 128; do
    convert tarvo-256.png -resize "${s}x${s}" -depth 8 "tarvo-$s.png"
done
