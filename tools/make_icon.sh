#!/usr/bin/env bash
# Draws the program's icon (a joystick on a wood-grain console front) with ImageMagick at
# the hicolor theme's sizes: assets/install/vcsplay-<N>.png. Run after changing it.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/assets/install"
big="$out/vcsplay-256.png"
convert -size 256x256 xc:none \
  -fill '#4a2c17' -draw 'roundrectangle 8,120 247,239 20,20' \
  -fill '#1c1c1c' -draw 'roundrectangle 8,120 247,147 14,14' \
  -fill '#6b4226' -draw 'rectangle 24,160 231,169' -draw 'rectangle 24,184 231,193' \
                  -draw 'rectangle 24,208 231,217' \
  -fill '#222222' -draw 'roundrectangle 72,100 183,147 12,12' \
  -fill '#111111' -draw 'roundrectangle 118,24 137,119 10,10' -draw 'circle 128,30 128,8' \
  -fill '#d82800' -draw 'circle 86,114 86,100' \
  "$big"
for n in 16 32 48 64 128; do
  convert "$big" -resize "${n}x${n}" "$out/vcsplay-$n.png"
done
