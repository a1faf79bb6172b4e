#!/usr/bin/env bash
# Sets everything up, builds the Windows program and runs it under Wine on
# the current display (DISPLAY). It runs from build/run/, a folder of its own
# beside the build, where it keeps its GIF folder, settings and skin library.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh win32
mkdir -p build/run
cp build/win32/tovrik.exe build/run/
export WINEDEBUG=${WINEDEBUG:--all}
# The interface is Chinese: Wine takes its code page from the locale.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
cd build/run
exec wine tovrik.exe
