#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time, seeded with the test
# fixtures of its format. A crash stops that target and leaves its input in fuzz/findings/;
# keep each one as a regression fixture under tests/data/<format>/crashers/ once fixed.
#   FUZZ_SECONDS (60) per target; FUZZ_TARGETS (all) e.g. "Pcx Sgi"; BUILD_DIR (build-fuzz).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/${BUILD_DIR:-build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLICYTEX_BUILD_FUZZ=ON -DLICYTEX_BUILD_TESTS=OFF -DLICYTEX_BUILD_BENCH=OFF -DLICYTEX_BUILD_SHELL=OFF >/dev/null
ninja -C "$build" $(cd "$build" && ninja -t targets all | sed -n 's/^\([A-Za-z]*Fuzzer\): .*/\1/p' | sort -u)

# fontconfig keeps its configuration for the life of the process: not a leak of ours.
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"

targets="${FUZZ_TARGETS:-$(cd "$build/fuzz" && ls *Fuzzer | sed 's/Fuzzer$//')}"
mkdir -p "$root/fuzz/findings"
status=0
for name in $targets; do
    data="$root/tests/data/$(echo "$name" | tr '[:upper:]' '[:lower:]')"
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    [ -d "$data" ] && find "$data" -type f ! -name '*.md' ! -name '*.py' ! -name '*.sh' -exec cp -n {} "$corpus/" \;
    echo "== $name: ${seconds}s"
    if ! "$build/fuzz/${name}Fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$root/fuzz/findings/$name-" -print_final_stats=1 "$corpus" 2>"$build/$name.log"; then
        status=1
        tail -40 "$build/$name.log"
    fi
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$build/$name.log" | sed "s/^/  /"
done
exit $status
