#!/usr/bin/env bash
# Sets everything up, builds and runs the program on the current display
# (DISPLAY): the native Linux program by default, the Windows program under
# Wine with --wine. Each runs from a folder of its own beside the build
# (build/run-native/, build/run/), where it keeps its GIF folder and settings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ "${1:-}" = --wine ]; then
  bash scripts/build.sh win32
  mkdir -p build/run
  cp build/win32/tovrik.exe build/run/
  export WINEDEBUG=${WINEDEBUG:--all}
  # The interface is Chinese: Wine takes its code page from the locale.
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  cd build/run
  exec wine tovrik.exe
fi
bash scripts/build.sh native
mkdir -p build/run-native
cp build/native/tovrik build/run-native/
exec build/run-native/tovrik
