#!/usr/bin/env bash
# Fails, naming the files, when any C++ file differs from what clang-format makes of it
# (.clang-format); `clang-format -i FILE` puts one right.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
