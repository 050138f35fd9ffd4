#!/usr/bin/env bash
# Whole-job benchmark: licytex-resize fitting photos to a byte budget, written as each output type,
# side by side with djpeg only decoding the same file, and with ImageMagick doing the same rounds
# the plain way (the whole file decoded, resized with its Lanczos filter to the round's size and
# written as the type, JPEG at quality 90, once per size the job goes through). For each type
# prints the medians of wall time, peak memory and minor page faults, and the time against the
# JPEG job's on the same photo.
#   bench/whole-job.sh [PHOTO]...
# Without photos, every JPEG in ../shared/bench. Settings come from the environment:
#   TYPES (jpg bmp tga png tif pcx sgi psd ppm pgm), TARGET_BYTES (50000), RUNS (5),
#   MAGICK_RUNS (1; 0 leaves ImageMagick out), BUILD_DIR (build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
read -r -a types <<<"${TYPES:-jpg bmp tga png tif pcx sgi psd ppm pgm}"
target="${TARGET_BYTES:-50000}"
runs="${RUNS:-5}"
magick_runs="${MAGICK_RUNS:-1}"
build="${BUILD_DIR:-$root/build}"
resize="$build/src/cli/licytex-resize"
[[ -x "$resize" ]] || "$root/scripts/build.sh"
photos=("$@")
[[ ${#photos[@]} -gt 0 ]] || photos=("$root"/../shared/bench/*.jpg)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# timed COMMAND...: prints "seconds kilobytes faults" of one run: wall time from the shell's
# microsecond clock, peak memory (largest resident set) and minor page faults from GNU time.
timed() {
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -o "$out/time" -f '%M %R' "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" -v mr="$(cat "$out/time")" \
        'BEGIN { split(mr, v, " "); printf "%.4f %d %d\n", e - s, v[1], v[2] }'
}

# column N FILE: the median of column N of a file of "seconds kilobytes faults" lines.
column() { awk -v n="$1" '{ print $n }' "$2" | median; }

# paired FILE BASE: the median of the runs' times over BASE's, run by run.
paired() { paste "$1" "$2" | awk '{ print $1 / $4 }' | median; }

picture_size() { identify -format '%w %h\n' "$1"; }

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

# magick_rounds PHOTO OUTPUT SIZE...: the plain round sequence, written as OUTPUT's extension.
magick_rounds() {
    local photo="$1" output="$2"
    shift 2
    for size in "$@"; do
        convert "$photo" -filter Lanczos -resize "$size!" -quality 90 "$output"
    done
}
export -f magick_rounds

for photo in "${photos[@]}"; do
    read -r width height < <(picture_size "$photo")
    echo "$(basename "$photo"): ${width}x${height}, $(stat -c %s "$photo") bytes, budget $target bytes"
    # djpeg and the jobs take turns, so that all meet the same load on a shared machine; the JPEG
    # job runs whatever the types, as the base of the paired ratios.
    job_types=(jpg)
    for type in "${types[@]}"; do [[ $type == jpg ]] || job_types+=("$type"); done
    : >"$out/decode"
    for type in "${job_types[@]}"; do : >"$out/job-$type"; done
    for ((i = 0; i < runs; i++)); do
        timed djpeg -dct float -outfile /dev/null "$photo" >>"$out/decode"
        for type in "${job_types[@]}"; do
            rm -rf "$out/written-$type"
            timed "$resize" --target-bytes "$target" --type "$type" --naming keep --no-fit \
                -o "$out/written-$type" "$photo" >>"$out/job-$type"
        done
    done
    awk -v t="$(column 1 "$out/decode")" -v m="$(column 2 "$out/decode")" -v f="$(column 3 "$out/decode")" \
        'BEGIN { printf "  djpeg -dct float (decode only): %.3f s, %.1f MiB, %d minor faults\n", t, m / 1024, f }'
    printf '  %-4s %9s %9s %8s %7s %7s %6s %12s %10s\n' type job "peak MiB" faults "/ jpg" "/ djpeg" rounds ImageMagick "written"
    for type in "${types[@]}"; do
        written=$(echo "$out/written-$type"/*)
        read -r final_width final_height < <(picture_size "$written")
        mapfile -t sizes < <(round_sizes "$width" "$height" "$final_width" "$final_height")
        : >"$out/magick"
        for ((i = 0; i < magick_runs; i++)); do
            timed bash -c 'magick_rounds "$@"' _ "$photo" "$out/magick.$type" "${sizes[@]}" >>"$out/magick"
        done
        magick=-
        [[ $magick_runs -eq 0 ]] || magick="$(column 1 "$out/magick") s"
        printf '  %-4s %7.3f s %9.1f %8d %7.2f %7.2f %6d %12s %10s\n' "$type" "$(column 1 "$out/job-$type")" \
            "$(awk -v m="$(column 2 "$out/job-$type")" 'BEGIN { print m / 1024 }')" "$(column 3 "$out/job-$type")" \
            "$(paired "$out/job-$type" "$out/job-jpg")" "$(paired "$out/job-$type" "$out/decode")" "${#sizes[@]}" \
            "$magick" "${final_width}x${final_height}"
    done
done
