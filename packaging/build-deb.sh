#!/usr/bin/env bash
# Builds the Debian package of thermolog: installs what is missing, builds the two programs, the
# simulator and the packaged files, and packs them with CPack.
#   packaging/build-deb.sh [BUILD_DIR [OUTPUT_DIR]]        defaults: build and build/packages
# The last line it prints is the path of the package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
out=$(realpath -m "${2:-$build/packages}")
cd "$root"
tools/deps.sh
# Configuring again keeps an existing build's settings and makes sure it has the packaging rules.
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target thermolog-pl thermolog-en thermolog-sim thermolog-package-files
rm -f "$out"/thermolog_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$out"
ls "$out"/thermolog_*.deb
