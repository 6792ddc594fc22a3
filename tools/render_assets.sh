#!/usr/bin/env bash
# Renders the raster assets from their SVG sources in assets/sources:
#   assets/images/logo.png  the logo mark, 512 x 512 with transparency
#   assets/gif/orvane.gif   the splash animation: the mark with its dot going once round the ring,
#                           then the wordmark; each frame keeps its own delay, looping for ever
# Needs ImageMagick (the real one: /usr/bin/convert) and fonts-noto-core for the wordmark.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
convert=/usr/bin/convert
sources=$root/assets/sources
wordmark_font=/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$root/assets/images" "$root/assets/gif"

# Rendered large and shrunk, for clean edges.
"$convert" -background none -density 288 "$sources/logo.svg" -resize 512x512 \
    "$root/assets/images/logo.png"

# Frames: the dot steps round the ring in 30 degree steps, starting at the top right (the
# logo's own position, 45 degrees). ImageMagick's SVG renderer gets rotate() wrong, so the
# position is computed here.
frames=()
for step in $(seq 0 12); do
    read -r x y < <(awk -v s="$step" 'BEGIN {
        pi = atan2(0, -1); a = (45 - s * 30) * pi / 180; r = 158.4
        printf "%.1f %.1f\n", 256 + r * cos(a), 256 - r * sin(a) }')
    sed -e "s/@DOTX@/$x/" -e "s/@DOTY@/$y/" "$sources/splash_frame.svg" >"$work/mark_$step.svg"
    "$convert" -background none -density 144 "$work/mark_$step.svg" -resize 200x200 \
        "$work/mark_$step.png"
    "$convert" -size 320x360 xc:white "$work/mark_$step.png" -geometry +60+50 -composite \
        -font "$wordmark_font" -pointsize 44 -fill '#19183F' -gravity north \
        -annotate +0+268 'Orvane' "$work/frame_$step.png"
    frames+=("$work/frame_$step.png")
done

# The first and last frames hold; the orbit itself runs quickly.
args=(-delay 60 "${frames[0]}")
for step in $(seq 1 11); do
    args+=(-delay 7 "${frames[$step]}")
done
args+=(-delay 90 "${frames[12]}")
"$convert" "${args[@]}" -loop 0 -layers Optimize "$root/assets/gif/orvane.gif"

echo "rendered assets/images/logo.png and assets/gif/orvane.gif"
