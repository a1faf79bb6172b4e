#!/usr/bin/env bash
# Sets everything up and runs every test: the native unit and component
# tests, our GIFs checked in four other decoders, the unit tests again under
# AddressSanitizer and UBSan, a short run of each fuzz target, then the
# end-to-end tests of the Windows program under Wine + Xvfb and of the native
# program under Xvfb + openbox, its Debian package included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh all
echo "== unit and component tests"
(cd build/native && ctest --output-on-failure -j"$(nproc)" --timeout 300)
echo "== our GIFs in giflib, ffmpeg, ImageMagick and Chromium"
(cd tests/decoders && npm ci --no-audit --no-fund --loglevel=error)
/usr/bin/python3 tests/decoders/check_decoders.py
echo "== unit and component tests under AddressSanitizer and UBSan"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 build/sanitize/tests/tovrik_tests --gtest_brief=1
echo "== fuzz targets, 25 s each from their seed corpora"
bash tests/fuzz/run.sh 25
echo "== end-to-end tests (Wine + Xvfb)"
bash tests/e2e/run.sh build/win32
echo "== end-to-end tests of the native program (Xvfb + openbox) and its Debian package"
bash tests/e2e_native/run.sh build/native
