#!/bin/sh
# Draws every picture of the tool into this folder. The pictures are committed, so the
# build does not need this script; run it again after changing a picture here.
# Needs ImageMagick 6 or 7 and the WenQuanYi Micro Hei font.
set -eu
cd "$(dirname "$0")"

if command -v magick >/dev/null 2>&1; then
  IM="magick"
elif [ -x /usr/bin/convert ]; then
  IM="/usr/bin/convert"
else
  echo "draw-pictures.sh: ImageMagick is needed (apt-get install imagemagick)" >&2
  exit 1
fi
FONT=${FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}
[ -r "$FONT" ] || { echo "draw-pictures.sh: font $FONT not found (apt-get install fonts-wqy-microhei)" >&2; exit 1; }

# Same bytes on every run: no time stamps or other chunks that change.
PNG="-depth 8 -define png:exclude-chunks=date,time -strip"
JPG="-strip -sampling-factor 1x1 -quality 92"

STRIP='#f5fefa'   # the strip colour of the frame panels
WINDOW='#f5fafe'  # the window colour
TEAL='#2f9c98'    # the frame line
LIGHT='#cdeee9'   # the light inner border beside it

# --- Window frame -------------------------------------------------------------
# The frame line runs 5 pixels inside the top and bottom edges and 4 inside the
# left and right ones; each corner joins them with a quarter circle of radius 5.
# The light line lies on the inner side of the frame line.

$IM -size 1280x15 xc:$STRIP -stroke $TEAL -draw "line 0,5 1279,5" \
  -stroke $LIGHT -draw "line 0,6 1279,6" $PNG frame-top.png
$IM -size 1280x11 xc:$STRIP -stroke $TEAL -draw "line 0,5 1279,5" \
  -stroke $LIGHT -draw "line 0,4 1279,4" $PNG frame-bottom.png
$IM -size 14x1024 xc:$STRIP -stroke $TEAL -draw "line 4,0 4,1023" \
  -stroke $LIGHT -draw "line 5,0 5,1023" $PNG frame-left.png
$IM -size 14x1024 xc:$STRIP -stroke $TEAL -draw "line 9,0 9,1023" \
  -stroke $LIGHT -draw "line 8,0 8,1023" $PNG frame-right.png

$IM -size 14x15 xc:$STRIP -fill none \
  -stroke $LIGHT -draw "line 5,10 5,14" -draw "line 9,6 13,6" -draw "ellipse 9,10 4,4 180,270" \
  -stroke $TEAL -draw "line 4,10 4,14" -draw "line 9,5 13,5" -draw "ellipse 9,10 5,5 180,270" \
  $PNG frame-top-left.png
$IM -size 14x15 xc:$STRIP -fill none \
  -stroke $LIGHT -draw "line 8,10 8,14" -draw "line 0,6 4,6" -draw "ellipse 4,10 4,4 270,360" \
  -stroke $TEAL -draw "line 9,10 9,14" -draw "line 0,5 4,5" -draw "ellipse 4,10 5,5 270,360" \
  $PNG frame-top-right.png
$IM -size 17x14 xc:$STRIP -fill none \
  -stroke $LIGHT -draw "line 9,4 16,4" -draw "ellipse 9,0 4,4 90,180" \
  -stroke $TEAL -draw "line 9,5 16,5" -draw "ellipse 9,0 5,5 90,180" \
  $PNG frame-bottom-left.png
$IM -size 17x14 xc:$STRIP -fill none \
  -stroke $LIGHT -draw "line 0,4 4,4" -draw "ellipse 4,0 4,4 0,90" \
  -stroke $TEAL -draw "line 0,5 4,5" -draw "ellipse 4,0 5,5 0,90" \
  $PNG frame-bottom-right.png
