#!/usr/bin/env bash
# Builds both: the native build (core, fake backend, tests, benches) in
# build/native and the Windows program in build/win32 (build/win32/tovrik.exe).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
what=${1:-all}
if [ "$what" = all ] || [ "$what" = native ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native -j"$jobs"
fi
if [ "$what" = all ] || [ "$what" = win32 ]; then
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j"$jobs"
fi
