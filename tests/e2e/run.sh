#!/usr/bin/env bash
# Runs every tests/e2e/test_*.sh against a cross build directory holding
# tovrik.exe and hotkey_probe.exe. Usage: run.sh BUILD_DIR [test names...]
# E2E_SUITE names another folder of test_*.sh (and E2E_SUITE_NAME its name).
set -u
here=${E2E_SUITE:-$(cd "$(dirname "$0")" && pwd)}
suite=${E2E_SUITE_NAME:-E2E}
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
echo "$suite: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
