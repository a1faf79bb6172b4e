#!/usr/bin/env bash
# The Win32 backend's services on Wine itself: files under Chinese names,
# code page 936, JPEG through WIC, the screen snapshot, saving over a file.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
fresh_app_dir
cp "$BUILD_DIR/win32_service_checks.exe" "$APP_DIR/"
out=$(cd "$APP_DIR" && timeout 120 wine win32_service_checks.exe 2>/dev/null | tr -d '\r')
echo "$out" >"$ARTIFACTS/checks.txt"
echo "$out" | grep -E '^(ok|FAIL):' >&2
check "every service check passed" grep -qx '[0-9]* passed, 0 failed' <<<"$out"
check "the checks ran" grep -q '^ok:' <<<"$out"
e2e_end
