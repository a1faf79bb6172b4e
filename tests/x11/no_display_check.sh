#!/usr/bin/env bash
# Without an X server the program says why on stderr and ends with an
# error, instead of showing a window that would record black frames.
set -uo pipefail
program=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for display in "" ":999"; do
  env -u WAYLAND_DISPLAY DISPLAY="$display" timeout 20 "$program" 2>"$out" >/dev/null
  code=$?
  if [ "$code" -eq 0 ] || [ "$code" -eq 124 ]; then
    echo "FAIL: DISPLAY='$display': exit code $code"; exit 1
  fi
  if ! grep -q "X11" "$out"; then
    echo "FAIL: DISPLAY='$display': no message about X11 on stderr:"; cat "$out"; exit 1
  fi
  echo "ok: DISPLAY='$display': exit code $code, $(head -c 80 "$out" | tr '\n' ' ')"
done
