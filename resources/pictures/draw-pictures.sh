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

# --- Edit frame -----------------------------------------------------------------
# The box behind each edit field of the folder rows and the tabs.
$IM -size 310x29 xc:none -fill '#fcfdff' -stroke '#7f9db9' -draw "roundrectangle 0,0 309,28 2,2" \
  -stroke '#dce7f2' -draw "line 2,1 307,1" -stroke '#eef3f9' -draw "line 1,2 1,26" -draw "line 2,2 307,2" \
  $PNG edit-frame.png

# --- File list ------------------------------------------------------------------
# The whole frame around the list (a grey-blue line with a soft shadow to the right and
# below) is drawn once for a column of 166 pixels and cut into its eight pieces: the top
# panel is 7 high, the bottom one 15; the left side 9 wide, the right side 13.
LIST_H=$((7 + 1024 + 15))
LIST_B=$((LIST_H - 15))
$IM -size 166x$LIST_H xc:$WINDOW \
  \( -size 166x$LIST_H xc:none -fill '#b9cad8' -draw "roundrectangle 9,7 158,$((LIST_H - 10)) 3,3" -blur 0x1.5 \) \
  -compose over -composite \
  -fill $WINDOW -stroke '#8eaac0' -draw "roundrectangle 6,4 155,$((LIST_H - 13)) 2,2" $PNG \
  \( +clone -crop 9x7+0+0 +repage -write list-top-left.png +delete \) \
  \( +clone -crop 144x7+9+0 +repage -write list-top.png +delete \) \
  \( +clone -crop 13x7+153+0 +repage -write list-top-right.png +delete \) \
  \( +clone -crop 9x1024+0+7 +repage -write list-left.png +delete \) \
  \( +clone -crop 13x1024+153+7 +repage -write list-right.png +delete \) \
  \( +clone -crop 9x15+0+$LIST_B +repage -write list-bottom-left.png +delete \) \
  \( +clone -crop 144x15+9+$LIST_B +repage -write list-bottom.png +delete \) \
  \( +clone -crop 13x15+153+$LIST_B +repage -write list-bottom-right.png +delete \) \
  null:

# The list's header: a small document and the words, on white.
$IM -size 126x19 xc:white \
  -fill white -stroke '#5f86a8' -draw "polygon 4,2 11,2 14,5 14,16 4,16" \
  -fill '#dbe8f3' -draw "polygon 11,2 11,5 14,5" \
  -stroke '#8fb0cc' -draw "line 6,8 12,8" -draw "line 6,10 12,10" -draw "line 6,12 12,12" -draw "line 6,14 10,14" \
  -stroke none -fill '#1f4f7a' -font "$FONT" -pointsize 13 -annotate +20+15 '文件列表' \
  -stroke '#c9dcea' -draw "line 20,18 125,18" \
  $JPG filelist-header.jpg

# --- Banner background ------------------------------------------------------------
# A dark blue night sky: a soft glow, many faint stars and a few bright ones.
$IM -size 1925x65 gradient:'#10306f'-'#030a26' \
  \( -seed 3 -size 1925x65 plasma:fractal -colorspace Gray -blur 0x10 -auto-level +level-colors black,'#1c2f70' \) \
  -compose screen -composite \
  \( -size 1925x65 xc:gray50 -seed 7 +noise Random -colorspace Gray -threshold 99.4% -level 0%,170% \) \
  -compose screen -composite \
  \( -size 1925x65 xc:gray50 -seed 11 +noise Random -colorspace Gray -threshold 99.94% \
     -morphology Dilate Disk:1 -blur 0x0.7 -auto-level \) -compose screen -composite \
  $JPG banner.jpg

# --- Tab strip ---------------------------------------------------------------------
# Drawn over the whole tab row from its top-left corner, so each label must sit over its
# tab. In the window font (13 pixels) the tab captions "文件内容代替" and "文件名称代替  "
# make tabs of 102 and 109 pixels, 27 high; each label follows a small magnifier and the
# pair is centred in its tab. A Windows bitmap: 24 bits, uncompressed, rows bottom-up.
$IM -size 413x30 gradient:'#ffffff'-'#e1eff2' \
  -stroke '#8fbfc4' -draw "line 0,26 412,26" \
  -fill '#fbfefe' -draw "roundrectangle 0,1 100,32 3,3" -draw "roundrectangle 102,1 209,32 3,3" \
  -fill '#e2f1fa' -stroke '#35607f' -strokewidth 1.5 -draw "circle 21,12 24,9" -draw "circle 121,12 124,9" \
  -strokewidth 2 -draw "line 24,15 27,18" -draw "line 124,15 127,18" -strokewidth 1 \
  -stroke none -fill '#1b3346' -font "$FONT" -pointsize 13 -annotate +31+18 '内容代替' -annotate +131+18 '文件名代替' \
  -alpha off -type TrueColor -strip BMP3:toolbuttons.bmp

# --- About picture -------------------------------------------------------------------
# The window lays an underlined label of 236 x 21 at (108, 113) over this picture, so
# the home-page line's link text starts at x 108; the close button covers (242, 190)
# to (299, 216), which is left plain. No address is drawn: the server's address is
# set at build or run time, and a press opens whichever is in force.
$IM -size 358x218 gradient:'#ffffff'-'#e2edf7' \
  \( -size 358x62 gradient:'#1d6b8a'-'#2f9c98' \) -geometry +0+0 -compose over -composite \
  -stroke '#bfe6e2' -draw "line 0,62 357,62" -stroke none \
  -fill none -stroke white -strokewidth 1.5 -draw "polygon 300,12 320,12 328,20 328,50 300,50" \
  -draw "line 305,22 320,22" -draw "line 305,28 322,28" -draw "line 305,34 316,34" \
  -fill '#2f9c98' -draw "circle 322,40 328,40" -strokewidth 2.5 -draw "line 326,44 333,51" -strokewidth 1 \
  -stroke none -fill white -font "$FONT" -pointsize 26 -annotate +22+41 'ZOQ批量处理助手' \
  -fill '#1f3f5f' -pointsize 21 -annotate +45+98 '版本：' -annotate +108+98 '1.5' \
  -annotate +45+130 '主页：' -fill '#1a56a8' -annotate +108+130 '点击此处访问' \
  -fill '#5a6f82' -pointsize 14 -annotate +45+166 '文本文件批量查找与代替' \
  $JPG about.jpg
