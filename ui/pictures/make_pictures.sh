#!/usr/bin/env bash
# Draws the window's pictures with ImageMagick: the icon (an SVG design, rendered at 32 and
# 128 pixels) and the 18 x 16 face of the open button. Run it from anywhere; it writes beside itself.
set -euo pipefail
cd "$(dirname "$0")"

# The icon: a page of text lines; one line is being rewritten (blue, with an orange mark).
cat >linotvor.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 32 32">
  <path d="M5 1.5 H21 L27 7.5 V30.5 H5 Z" fill="#ffffff" stroke="#34495e" stroke-width="1"/>
  <path d="M21 1.5 V7.5 H27" fill="#d5dde5" stroke="#34495e" stroke-width="1"/>
  <rect x="8" y="6" width="10" height="2" fill="#7f8c8d"/>
  <rect x="8" y="11" width="16" height="2" fill="#7f8c8d"/>
  <rect x="7" y="15.5" width="18" height="3" fill="#2e6fd8"/>
  <rect x="8" y="21" width="16" height="2" fill="#7f8c8d"/>
  <rect x="8" y="25.5" width="12" height="2" fill="#7f8c8d"/>
  <path d="M22 13 L30 17 L22 21 Z" fill="#f39c12" stroke="#a35f00" stroke-width="0.6"/>
</svg>
SVG
convert -background none -density 96 linotvor.svg -resize 128x128 PNG32:linotvor128.png
# 256 colours, as a classic icon has.
convert -background none -density 96 linotvor.svg -resize 32x32 PNG8:linotvor32.png

# The open button's face: an opened yellow folder, an arrow rising out of it.
convert -size 18x16 xc:none +antialias \
  -fill '#c8961e' -stroke '#7a5a10' -draw 'polygon 1,3 6,3 7,5 13,5 13,14 1,14' \
  -fill '#f4d35e' -stroke '#7a5a10' -draw 'polygon 3,8 16,8 13,14 1,14' \
  -stroke '#1e7a34' -strokewidth 1 -draw 'line 9,7 15,1' -draw 'line 10,7 16,1' \
  -draw 'line 12,1 16,1' -draw 'line 16,1 16,5' \
  PNG24:open.png
