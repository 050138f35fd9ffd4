#!/bin/sh
# Rebuilds the AVIF fixtures with avifenc (libavif-bin) from a crop of ImageMagick's rose.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert rose: -crop 43x29+12+8 +repage "$work/src.png"
convert "$work/src.png" \( -size 43x29 gradient:white-black \) -alpha off -compose CopyOpacity -composite \
    "$work/alpha.png"
convert "$work/src.png" -depth 16 "PNG48:$work/deep.png"
avifenc -s 6 "$work/src.png" "$here/photo.avif" >/dev/null
avifenc -s 6 -y 420 "$work/src.png" "$here/photo420.avif" >/dev/null
avifenc -s 6 "$work/alpha.png" "$here/alpha.avif" >/dev/null
avifenc -s 6 -d 10 "$work/deep.png" "$here/deep.avif" >/dev/null
