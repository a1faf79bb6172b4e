#!/usr/bin/env bash
# Runs every tests/e2e/test_*.sh against a cross build directory holding
# tovrik.exe and hotkey_probe.exe. Usage: run.sh BUILD_DIR [test names...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run.sh BUILD_DIR [tests...]}
shift
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
    for t in "$here"/test_*.sh; do tests+=("$(basename "$t" .sh)"); done
fi
passed=0
failed=0
for t in "${tests[@]}"; do
    t=${t%.sh}
    echo "=== $t"
    start=$(date +%s)
    if timeout 300 bash "$here/$t.sh" "$build"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "--- $t failed"
    fi
    echo "--- $t took $(($(date +%s) - start)) s"
done
echo "E2E: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
