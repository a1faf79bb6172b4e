#!/usr/bin/env bash
# Sets everything up, builds the Windows program and runs it under Wine on
# the current display (DISPLAY), from build/win32.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh win32
export WINEDEBUG=${WINEDEBUG:--all}
export LANG=${LANG:-zh_CN.UTF-8}
cd build/win32
exec wine tovrik.exe
