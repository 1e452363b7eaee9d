#!/usr/bin/env bash
# Draws the pictures that Setup.exe carries (wizard pictures, question and
# information signs) with ImageMagick.  The results are kept in
# src/resources/pictures; run this again only to change them.
set -euo pipefail
out="$(dirname "$0")/../src/resources/pictures"
mkdir -p "$out"
font=DejaVu-Sans-Bold

# Tall wizard picture: a calm gradient with soft rings and a box being
# unpacked, 164 x 320 like the classic wizard pictures.
left() {  # name top bottom accent format
    convert -size 164x320 gradient:"$2"-"$3" \
        -fill none -stroke 'rgba(255,255,255,0.18)' -strokewidth 14 -draw 'circle 30,250 120,250' \
        -stroke 'rgba(255,255,255,0.10)' -strokewidth 8 -draw 'circle 150,60 190,60' \
        -stroke none -fill 'rgba(255,255,255,0.9)' -draw 'polygon 52,150 82,135 112,150 82,165' \
        -fill "$4" -draw 'polygon 52,150 82,165 82,205 52,190' \
        -fill 'rgba(255,255,255,0.75)' -draw 'polygon 82,165 112,150 112,190 82,205' \
        -fill 'rgba(255,255,255,0.85)' -draw 'polygon 82,100 92,118 86,118 86,132 78,132 78,118 72,118' \
        "$5"
}
left MODERN05 '#1c3f8c' '#6fa8dc' '#c9daf8' "BMP3:$out/modern05.bmp"
left WIZARD2 '#0f5257' '#7fc8b8' '#d9f2ec' "$out/wizard2.jpg"

# Small top-right picture, 55 x 55 on white.
small() {  # colour file
    convert -size 55x55 xc:white \
        -fill "$1" -draw 'polygon 10,22 27,13 44,22 27,31' \
        -fill "$1" -draw 'polygon 10,22 27,31 27,48 10,39' \
        -fill "${1}99" -draw 'polygon 27,31 44,22 44,39 27,48' \
        -fill none -stroke white -strokewidth 1 -draw 'line 27,31 27,48' \
        "BMP3:$2"
}
small '#2a5bbf' "$out/modernsmall25.bmp"
small '#16806f' "$out/modernsmall16.bmp"

# Question and information signs, 48 x 48 with alpha.  The Windows 7 look
# is a shaded disc, the XP look a flat disc with a rim.
sign() {  # glyph inner outer rim file
    convert -size 48x48 xc:none \
        -fill "$4" -draw 'circle 24,24 24,2' \
        \( -size 40x40 radial-gradient:"$2"-"$3" \) -gravity center -compose over -composite \
        \( -size 48x48 xc:none -fill none -stroke "$4" -strokewidth 2 -draw 'circle 24,24 24,3' \) -composite \
        -gravity center -fill white -font "$font" -pointsize 30 -annotate +0+1 "$1" \
        "PNG32:$5"
}
mask_disc() { convert "$1" \( -size 48x48 xc:black -fill white -draw 'circle 24,24 24,2' \) -alpha off -compose copy_opacity -composite "PNG32:$1"; }
sign '?' '#5b9bf0' '#1d4fb0' '#1a3f8a' "$out/win7question.png"
sign 'i' '#5b9bf0' '#1d4fb0' '#1a3f8a' "$out/win7info.png"
sign '?' '#3a78d8' '#3a78d8' '#ffffff' "$out/xpquestion.png"
sign 'i' '#3a78d8' '#3a78d8' '#ffffff' "$out/xpinfo.png"
for f in win7question win7info xpquestion xpinfo; do mask_disc "$out/$f.png"; done
