#!/usr/bin/env bash
# tovrik-gif's command line: delays outside 0..8640000 (a day) and frames of another
# kind are refused with a message, before any work; valid ones encode.
#   tovrik_gif_cli_test.sh TOVRIK_GIF GIF_FRAMES
set -uo pipefail
tool=$1
frames=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A BMP file: bits per pixel, width, height, palette entries; pixel bytes
# are zero unless given as hex on stdin.
bmp() {
  /usr/bin/python3 - "$@" <<'PY'
import struct, sys
path, bits, w, h, colors = sys.argv[1], *map(int, sys.argv[2:6])
stride = ((w * bits + 31) // 32) * 4
off = 14 + 40 + 4 * colors
size = off + stride * h
with open(path, 'wb') as f:
    f.write(b'BM' + struct.pack('<IHHI', size, 0, 0, off))
    f.write(struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, stride * h, 2835, 2835, colors, 0))
    f.write(bytes(4 * colors))
    f.write(bytes([(7 * i) % 256 for i in range(stride * h)]) if size < 1 << 20 else b'')
    f.truncate(size)
PY
}
bmp "$dir/a.bmp" 24 4 3 0
bmp "$dir/b.bmp" 32 4 3 0

# Refused delays: exit 2, and the message says what is allowed.
for delay in '' abc -1 +5 ' 5' 5x 8640001 9999999999 99999999999999999999 9223372036854775807; do
  "$tool" --delay "$delay" -o "$dir/out.gif" "$dir/a.bmp" "$dir/b.bmp" >/dev/null 2>"$dir/err"
  rc=$?
  [ "$rc" = 2 ] || fail "--delay '$delay': exit $rc, expected 2"
  grep -q '0 to 8640000' "$dir/err" || fail "--delay '$delay': message does not give the range: $(head -1 "$dir/err")"
  [ ! -e "$dir/out.gif" ] || fail "--delay '$delay': a file was written"
  rm -f "$dir/out.gif"
done

# Accepted delays: each frame is one image shown that long (the encoder
# shows none for less than 2).
for pair in 0:2 7:7 65535:65535; do
  delay=${pair%:*} shown=${pair#*:}
  if "$tool" --delay "$delay" -o "$dir/out.gif" "$dir/a.bmp" "$dir/b.bmp" >/dev/null 2>"$dir/err"; then
    got=$("$frames" "$dir/out.gif" "$dir/out.rgba" | tail -n +2 | tr '\n' ' ')
    [ "$got" = "$shown $shown " ] || fail "--delay $delay: decoded delays '$got'"
  else
    fail "--delay $delay refused: $(cat "$dir/err")"
  fi
done

# A 16 MiB 1-bit BMP would be 512 MiB of pixels: it is refused on its
# header, well within a 200 MiB address space.
bmp "$dir/one_bit.bmp" 1 32768 4096 2
(ulimit -v 204800; exec "$tool" -o "$dir/out.gif" "$dir/one_bit.bmp") >/dev/null 2>"$dir/err"
rc=$?
[ "$rc" = 1 ] || fail "1-bit BMP: exit $rc, expected 1: $(head -1 "$dir/err")"
grep -q '1-bit BMP, expected 24 or 32' "$dir/err" || fail "1-bit BMP: message: $(head -1 "$dir/err")"

[ "$failures" = 0 ] && echo "tovrik-gif command line: all cases pass"
exit $((failures > 0))
