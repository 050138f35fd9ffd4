#!/bin/sh
# Rebuilds the WebP fixtures with cwebp and webpmux (package webp) from a crop of ImageMagick's rose.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert rose: -crop 43x29+12+8 +repage "$work/src.png"
convert "$work/src.png" \( -size 43x29 gradient:white-black \) -alpha off -compose CopyOpacity -composite \
    "$work/alpha.png"
convert -size 50x40 xc:red "$work/red.png"
cwebp -quiet -q 80 "$work/src.png" -o "$here/lossy.webp"
cwebp -quiet -lossless "$work/src.png" -o "$here/lossless.webp"
cwebp -quiet -q 80 "$work/alpha.png" -o "$here/alpha.webp"
cwebp -quiet -lossless "$work/red.png" -o "$work/red.webp"
webpmux -frame "$here/lossy.webp" +100+4+2 -frame "$work/red.webp" +100 -loop 0 -bgcolor 255,0,255,255 \
    -o "$here/animated.webp" 2>/dev/null
