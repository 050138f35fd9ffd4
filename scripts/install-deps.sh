#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and benchmark; skips those
# already there.
set -euo pipefail

packages=(
    # build, and the check of the code's layout (.clang-format)
    cmake ninja-build g++ pkg-config clang-format
    # picture libraries
    libjpeg-dev zlib1g-dev libpng-dev libtiff-dev libgif-dev
    # lossless quarter turns of JPEG files
    libturbojpeg0-dev
    # photos of phones and of the web: HEIC, HEIF and AVIF through libheif (its HEVC and AV1 decoders), and WebP
    libheif-dev libwebp-dev
    # metafile playback: paths, curves, clipping and transforms
    libcairo2-dev
    # text: font lookup and glyphs, and the fonts "Arial" and "Tahoma" resolve to
    libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2
    # the terminal tool's --json output
    nlohmann-json3-dev
    # the window
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    # tests that drive the real window in a private X server
    libx11-dev
    # tests: GoogleTest, and the reference tools some tests compare against
    googletest libgtest-dev libgmock-dev libjpeg-turbo-progs libtiff-tools netpbm imagemagick graphicsmagick xvfb xauth
    libimage-exiftool-perl libheif-examples webp libavif-bin
    # the Debian package: CPack's dependency lookup and the changelog's check (dpkg-dev), and the
    # checks of the AppStream metainfo, the desktop entry and the man pages
    dpkg-dev appstream desktop-file-utils man-db
    # benchmarks
    libbenchmark-dev time
    # the best picture's judges, which its search does not use (bench/best-fit.py)
    libjxl-devtools
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
