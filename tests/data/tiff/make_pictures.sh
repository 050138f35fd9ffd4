#!/usr/bin/env bash
# Writes the picture each fixture must decode to (named in manifest.txt) as an independent decoder gives it:
# ImageMagick, upright and at 16 bits a sample rounded to 8 by netpbm, or, where libtiff's own conversion
# legitimately differs from ImageMagick's, tiff2rgba read back the same way.
set -euo pipefail
cd "$(dirname "$0")"
temporary=$(mktemp -d)
trap 'rm -rf "$temporary"' EXIT

# picture file, its source, its decoder
decode() {
    local picture=$1 source=$2 decoder=$3 netpbm=${1##*.}
    [[ $netpbm == pam ]] || netpbm=ppm
    if [[ $decoder == tiff2rgba ]]; then
        tiff2rgba -n -c none "$source" "$temporary/rgba.tif"
        source=$temporary/rgba.tif
    fi
    convert "tif:$source[0]" -auto-orient -depth 16 "$netpbm:-" | pamdepth 255 >"$picture"
}

grep -v '^#' manifest.txt | while read -r file picture _alpha _tolerance check; do
    [[ -n $file ]] || continue
    decode "$picture" "$file" "$check"
done
