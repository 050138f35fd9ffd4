#!/usr/bin/env bash
# Whole-job benchmark: licytex-resize fitting one photo to a byte budget, side by side with
# djpeg only decoding the same file. Prints the median wall time and peak memory of each.
#   bench/whole-job.sh [PHOTO] [TARGET_BYTES] [RUNS]
# PHOTO defaults to the largest JPEG in ../shared/bench.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
photo="${1:-$(ls -S "$root"/../shared/bench/*.jpg | head -n 1)}"
target="${2:-50000}"
runs="${3:-5}"
resize="$root/build/src/cli/licytex-resize"
[[ -x "$resize" ]] || "$root/scripts/build.sh"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Median of "seconds kilobytes" lines, per column.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() {
    local label="$1"; shift
    local times=() memories=()
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -o "$out/time" -f '%e %M' "$@" >/dev/null 2>&1
        read -r seconds kilobytes <"$out/time"
        times+=("$seconds"); memories+=("$kilobytes")
    done
    local t m
    t=$(printf '%s\n' "${times[@]}" | median)
    m=$(printf '%s\n' "${memories[@]}" | median)
    awk -v l="$label" -v t="$t" -v m="$m" 'BEGIN { printf "%-34s %8.2f s %9.1f MiB\n", l, t, m / 1024 }'
    echo "$t $m" >"$out/$label.result"
}

read -r width height < <(rdjpgcom -verbose "$photo" | sed -n 's/^JPEG image is \([0-9]*\)w \* \([0-9]*\)h.*/\1 \2/p')
echo "photo:  $photo (${width}x${height}, $(stat -c %s "$photo") bytes), budget $target bytes, median of $runs runs"
measure "djpeg -dct float (decode only)" djpeg -dct float -outfile /dev/null "$photo"
measure "licytex-resize (whole job)" "$resize" --target-bytes "$target" --naming keep --no-fit -o "$out/out" "$photo"
ls -l "$out/out" | tail -n +2 | awk '{ print "written: " $9 " (" $5 " bytes)" }'

read -r td _ <"$out/djpeg -dct float (decode only).result"
read -r tj mj <"$out/licytex-resize (whole job).result"
awk -v tj="$tj" -v td="$td" -v mj="$mj" -v w="$width" -v h="$height" 'BEGIN {
    printf "time ratio job / decode: %.2f\n", tj / td
    printf "peak memory / source raster (4 bytes per pixel): %.2f\n", mj * 1024 / (w * h * 4)
}'
