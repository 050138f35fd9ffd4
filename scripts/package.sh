#!/usr/bin/env bash
# Builds the Debian package (licytex-resizer_<version>_<arch>.deb) from a clean build-package/
# and moves it to the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
rm -rf build-package
# The build the tests run, stripped by CPack; the package holds neither tests nor benchmarks.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DLICYTEX_BUILD_TESTS=OFF -DLICYTEX_BUILD_BENCH=OFF >/dev/null
cmake --build build-package
(cd build-package && cpack)
package=$(basename build-package/licytex-resizer_*.deb)
mv "build-package/$package" .
echo "Package: $(pwd)/$package"
