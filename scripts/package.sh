#!/usr/bin/env bash
# Builds the native program and its Debian package:
# build/native/packages/tovrik_VERSION_ARCH.deb (installs /usr/bin/tovrik
# and a menu entry). Install it with: sudo apt install ./build/native/packages/tovrik_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native --target tovrik -j"$(nproc)"
(cd build/native && cpack -G DEB)
ls build/native/packages/tovrik_*.deb
