#!/usr/bin/env bash
# Draws the window's own pictures with ImageMagick. Run once; the PNG files
# it leaves in resources/ are committed, so a build needs no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"

# A frame picture: a rounded band of one colour with a darker outer line and
# a lighter inner line around a transparent middle.
draw_frame() { # output width height fill outer inner
    local out=$1 w=$2 h=$3 fill=$4 outer=$5 inner=$6
    convert -size "${w}x${h}" xc:none \
        -fill "$fill" -stroke "$outer" -strokewidth 1 \
        -draw "roundrectangle 0.5,0.5 $((w - 1)).5,$((h - 1)).5 9,9" \
        \( -size "${w}x${h}" xc:none -fill black \
           -draw "roundrectangle 6,6 $((w - 7)),$((h - 7)) 5,5" \) \
        -compose DstOut -composite \
        -fill none -stroke "$inner" -strokewidth 1 \
        -draw "roundrectangle 5.5,5.5 $((w - 7)).5,$((h - 7)).5 5,5" \
        -depth 8 -define png:color-type=6 "$out"
}

draw_frame window-frame-orange.png 246 507 '#F28C28' '#B35900' '#FFD2A1'
draw_frame window-frame-green.png 360 512 '#A8E6A1' '#5FAE57' '#E2F7DF'

# The icon: a folder with a small link tree in front, in 16 colours.
convert -size 32x32 xc:none +antialias \
    -fill '#E8A317' -stroke '#8A5A00' -strokewidth 1 \
    -draw "polygon 2,7 11,7 14,10 29,10 29,27 2,27" \
    -fill '#FFD866' -draw "rectangle 2,13 29,27" \
    -stroke '#1D4E89' -fill none \
    -draw "line 8,18 8,24" -draw "line 8,20 16,20" -draw "line 8,24 16,24" \
    -stroke '#0B5D1E' -fill '#2E9E3E' -draw "rectangle 6,15 10,18" \
    -stroke '#1D4E89' -fill '#FFFFFF' -draw "rectangle 16,18 26,21" -draw "rectangle 16,23 26,26" \
    -stroke '#D9342B' -draw "line 18,20 24,20" -stroke '#2B6FD9' -draw "line 18,25 24,25" \
    +dither -colors 16 -define png:color-type=3 -define png:bit-depth=4 PNG8:corvasel-icon.png
