#!/usr/bin/env bash
# Sets everything up and runs every test: the native unit and component
# tests, then the end-to-end tests of the Windows program under Wine + Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh all
echo "== unit and component tests"
(cd build/native && ctest --output-on-failure -j"$(nproc)" --timeout 300)
echo "== end-to-end tests (Wine + Xvfb)"
bash tests/e2e/run.sh build/win32
