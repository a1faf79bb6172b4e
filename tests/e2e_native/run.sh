#!/usr/bin/env bash
# Runs every tests/e2e_native/test_*.sh against the native build directory
# holding tovrik. Usage: run.sh BUILD_DIR [test names...]
here=$(cd "$(dirname "$0")" && pwd)
E2E_SUITE=$here E2E_SUITE_NAME="native E2E" exec bash "$here/../e2e/run.sh" "$@"
