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

# Frames that change a few rows, none, the first or the last row, all of
# them, or come in another layout (32-bit, top-down) are read by comparing
# each file with the one before: every frame must still show its own
# pixels, an equal frame only lengthen the one before it.
/usr/bin/python3 - "$dir" <<'PY'
import struct, sys
d = sys.argv[1]
w, h = 37, 29
def write(name, px, bits=24, top_down=False):
    stride = ((w * bits + 31) // 32) * 4
    rows = []
    for y in (range(h) if top_down else reversed(range(h))):
        row = bytearray()
        for x in range(w):
            r, g, b = px[y][x]
            row += bytes([b, g, r] + ([0] if bits == 32 else []))
        rows.append(bytes(row) + bytes(stride - len(row)))
    with open(f"{d}/{name}", 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 54 + stride * h, 0, 0, 54))
        f.write(struct.pack('<IiiHHIIiiII', 40, w, -h if top_down else h, 1, bits, 0, stride * h, 0, 0, 0, 0))
        f.write(b''.join(rows))
# 64 colours: every frame keeps its exact colours.
frame = [[((x * 7 + y) % 4 * 80, (y * 9) % 4 * 80, (x * y) % 4 * 80) for x in range(w)] for y in range(h)]
frames = []
def add(layout=None):
    frames.append([row[:] for row in frame])
    write('f%02d.bmp' % (len(frames) - 1), frame, **(layout or {}))
add()
for x in range(5, 9): frame[12][x] = (255, 0, 0)
add()
add()                                   # the same again
frame[h - 1][3] = (0, 255, 0)
add()
frame[0][w - 1] = (0, 0, 255)
add()
frame = [[(b, r, g) for (r, g, b) in row] for row in frame]
add()                                   # every row
frame[20][20] = (1, 2, 3)
add({'bits': 32, 'top_down': True})     # another layout
frame[21][20] = (4, 5, 6)
add({'bits': 32, 'top_down': True})
with open(f"{d}/want.rgba", 'wb') as f:
    for px in frames:
        for row in px:
            for (r, g, b) in row: f.write(bytes([r, g, b, 255]))
PY
if "$tool" --delay 4 -o "$dir/rows.gif" "$dir"/f*.bmp >/dev/null 2>"$dir/err"; then
  got=$("$frames" "$dir/rows.gif" "$dir/rows.rgba" | tail -n +2 | tr '\n' ' ')
  [ "$got" = "4 8 4 4 4 4 4 " ] || fail "changed rows: decoded delays '$got', expected the equal frame merged"
  # The decoded images, with the merged frame shown twice, against the source.
  /usr/bin/python3 - "$dir" <<'PY' || fail "changed rows: a decoded frame differs from its source"
import sys
d = sys.argv[1]
size = 37 * 29 * 4
got = open(f"{d}/rows.rgba", 'rb').read()
want = open(f"{d}/want.rgba", 'rb').read()
images = [got[i:i + size] for i in range(0, len(got), size)]
shown = images[:2] + [images[1]] + images[2:]
frames = [want[i:i + size] for i in range(0, len(want), size)]
bad = [i for i, (a, b) in enumerate(zip(shown, frames)) if a != b]
if len(shown) != len(frames) or bad:
    print("frames differ:", bad, len(shown), len(frames))
    sys.exit(1)
PY
else
  fail "changed rows refused: $(cat "$dir/err")"
fi

[ "$failures" = 0 ] && echo "tovrik-gif command line: all cases pass"
exit $((failures > 0))
