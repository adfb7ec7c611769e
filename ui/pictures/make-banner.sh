#!/usr/bin/env bash
# Draws the eight frames of the About window's banner, banner0.gif to banner7.gif, 88 x 31 pixels:
# a cursor runs along the program's name and lights it up to where it stands, the way the program
# walks through a file; frame 7 shows the whole name lit. Needs ImageMagick and the DejaVu fonts.
# Writes beside itself. The GIFs are committed, so a build never runs this.
set -euo pipefail
cd "$(dirname "$0")"
name="Линотвор"
font=DejaVu-Sans-Bold
colours=("#ffd75e" "#ffb347" "#ff8c69" "#f678a7" "#c38df2" "#79a9ff" "#5fd3e0")
background() { # $1 $2: the gradient's colours, $3: the border's colour
  bg=(-size 88x31 "gradient:$1-$2" -fill none -stroke "$3" -draw "rectangle 0,0 87,30" -stroke none
      -font "$font" -pointsize 13)
}
for i in 0 1 2 3 4 5 6; do
  x=$((5 + i * 11))    # the cursor's left edge
  lit=${colours[$i]}
  background "#10255a" "#1f4f9c" "#9cc3ff"
  convert "${bg[@]}" -fill "#6f8fc8" -annotate +7+20 "$name" \
    \( -size 88x31 xc:none -font "$font" -pointsize 13 -fill "$lit" -annotate +7+20 "$name" \
       -crop "$((x + 4))x31+0+0" +repage \) -geometry +0+0 -composite \
    -fill "$lit" -draw "rectangle $x,24 $((x + 8)),26" \
    -strip -colors 64 "banner$i.gif"
done
background "#1f4f9c" "#10255a" white
convert "${bg[@]}" -fill white -annotate +7+20 "$name" \
  -strip -colors 64 banner7.gif
