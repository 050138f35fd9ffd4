#!/bin/sh
# (Re)writes every fixture here; see README.md. Needs ImageMagick 6 (convert), libjpeg-turbo-progs (cjpeg,
# jpegtran) and libimage-exiftool-perl (exiftool).
set -eu
cd "$(dirname "$0")"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Four quadrants of distinct colours: any mirror or turn moves at least two of them.
quadrants() {
    convert -size "$1" xc:'#d02020' xc:'#20b040' +append \( -size "$1" xc:'#2040d0' xc:'#e0d020' +append \) \
        -append "$2"
}

quadrants 24x16 "$scratch/upright.ppm"
cjpeg -quality 90 -sample 2x2 "$scratch/upright.ppm" > upright.jpg

# Stored so that the mirror or turn the tag names brings it back to upright.jpg: each undoes its own.
undo() {
    case $1 in
    1) echo ;;
    2) echo -flip horizontal ;;
    3) echo -rotate 180 ;;
    4) echo -flip vertical ;;
    5) echo -transpose ;;
    6) echo -rotate 270 ;;
    7) echo -transverse ;;
    8) echo -rotate 90 ;;
    esac
}

for value in 1 2 3 4 5 6 7 8; do
    order=$([ $((value % 2)) -eq 0 ] && echo II || echo MM)
    # shellcheck disable=SC2046
    jpegtran -perfect -copy all $(undo "$value") upright.jpg > "orientation-$value.jpg"
    exiftool -q -overwrite_original -n -ExifByteOrder=$order -Orientation=$value -Make=Licytex -Model=Telefon \
        -GPSLatitude=52.2297 -GPSLatitudeRef=N -GPSLongitude=21.0122 -GPSLongitudeRef=E "orientation-$value.jpg"
done

quadrants 25x15 "$scratch/small.ppm"
cjpeg -quality 90 -sample 2x2 "$scratch/small.ppm" > small-6.jpg
exiftool -q -overwrite_original -n -Orientation=6 small-6.jpg
