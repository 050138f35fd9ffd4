#!/usr/bin/env bash
# Whole-job benchmark: licytex-resize fitting photos to a byte budget, side by side with djpeg only
# decoding the same file, and with ImageMagick doing the same rounds the plain way (the whole file
# decoded, resized with its Lanczos filter to the round's size and encoded at quality 90, once per
# size the job goes through). Prints the medians of wall time and peak memory, and their ratios.
#   bench/whole-job.sh [PHOTO]...
# Without photos, every JPEG in ../shared/bench. Settings come from the environment:
#   TARGET_BYTES (50000), RUNS (5), MAGICK_RUNS (3), BUILD_DIR (build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${TARGET_BYTES:-50000}"
runs="${RUNS:-5}"
magick_runs="${MAGICK_RUNS:-3}"
build="${BUILD_DIR:-$root/build}"
resize="$build/src/cli/licytex-resize"
[[ -x "$resize" ]] || "$root/scripts/build.sh"
photos=("$@")
[[ ${#photos[@]} -gt 0 ]] || photos=("$root"/../shared/bench/*.jpg)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# timed COMMAND...: prints "seconds kilobytes" of one run: wall time from the shell's microsecond
# clock, peak memory (largest resident set) from GNU time.
timed() {
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -o "$out/time" -f '%M' "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" -v m="$(cat "$out/time")" 'BEGIN { printf "%.4f %d\n", e - s, m }'
}

# column N FILE: the median of column N of a file of "seconds kilobytes" lines.
column() { awk -v n="$1" '{ print $n }' "$2" | median; }

# report LABEL FILE: the medians of the runs in FILE.
report() {
    awk -v l="$1" -v t="$(column 1 "$2")" -v m="$(column 2 "$2")" \
        'BEGIN { printf "  %-40s %8.3f s %9.1f MiB\n", l, t, m / 1024 }'
}

jpeg_size() { rdjpgcom -verbose "$1" | sed -n 's/^JPEG image is \([0-9]*\)w \* \([0-9]*\)h.*/\1 \2/p'; }

# The sizes the job goes through: full size, then each side divided by 1.1 and rounded (halves
# to even, as printf rounds), down to the size it wrote.
round_sizes() {
    awk -v w="$1" -v h="$2" -v fw="$3" -v fh="$4" 'BEGIN {
        print w "x" h
        while (w != fw || h != fh) {
            w = sprintf("%.0f", w / 1.1) + 0
            h = sprintf("%.0f", h / 1.1) + 0
            print w "x" h
        }
    }'
}

# magick_rounds PHOTO OUTPUT SIZE...: the plain round sequence.
magick_rounds() {
    local photo="$1" output="$2"
    shift 2
    for size in "$@"; do
        convert "$photo" -filter Lanczos -resize "$size!" -quality 90 "$output"
    done
}
export -f magick_rounds

for photo in "${photos[@]}"; do
    read -r width height < <(jpeg_size "$photo")
    echo "$(basename "$photo"): ${width}x${height}, $(stat -c %s "$photo") bytes, budget $target bytes"
    # djpeg and the job take turns, so that both meet the same load on a shared machine.
    : >"$out/decode"
    : >"$out/job"
    for ((i = 0; i < runs; i++)); do
        timed djpeg -dct float -outfile /dev/null "$photo" >>"$out/decode"
        rm -rf "$out/written"
        timed "$resize" --target-bytes "$target" --naming keep --no-fit -o "$out/written" "$photo" >>"$out/job"
    done
    report "djpeg -dct float (decode only)" "$out/decode"
    report "licytex-resize (whole job)" "$out/job"
    written="$out/written/$(basename "$photo")"
    read -r final_width final_height < <(jpeg_size "$written")
    mapfile -t sizes < <(round_sizes "$width" "$height" "$final_width" "$final_height")
    : >"$out/magick"
    for ((i = 0; i < magick_runs; i++)); do
        timed bash -c 'magick_rounds "$@"' _ "$photo" "$out/magick.jpg" "${sizes[@]}" >>"$out/magick"
    done
    report "ImageMagick, the same ${#sizes[@]} rounds" "$out/magick"
    echo "  written: ${final_width}x${final_height}, $(stat -c %s "$written") bytes"

    decode=$(column 1 "$out/decode")
    job=$(column 1 "$out/job")
    job_memory=$(column 2 "$out/job")
    magick=$(column 1 "$out/magick")
    pair_ratio=$(paste "$out/job" "$out/decode" | awk '{ print $1 / $3 }' | median)
    awk -v job="$job" -v decode="$decode" -v pair="$pair_ratio" -v magick="$magick" -v memory="$job_memory" \
        -v w="$width" -v h="$height" 'BEGIN {
            printf "  job / decode: %.2f (median of the runs side by side: %.2f)    ImageMagick / job: %.1f\n",
                job / decode, pair, magick / job
            printf "  job peak memory / source raster (4 bytes per pixel): %.2f\n", memory * 1024 / (w * h * 4)
        }'
done
