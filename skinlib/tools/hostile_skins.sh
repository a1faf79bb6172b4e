#!/usr/bin/env bash
# End-to-end: skin-preview.exe under Wine with broken and hostile skin files.
# Each must leave the stock look (the library returns 0) without a crash; the
# good skin 13, attached before or after the window exists, must colour the
# window background #2F6F73.
#
# usage: hostile_skins.sh CROSS_BUILD_DIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: hostile_skins.sh CROSS_BUILD_DIR}" && pwd)
preview=$build/skinlib/skin-preview.exe
good=$(ls "$build"/skins/13-*.she)
source "$here/wine_session.sh"

python3 - "$good" "$work" <<'PY'
import random, struct, sys
good, out = open(sys.argv[1], "rb").read(), sys.argv[2]
def seal(b):
    b = bytearray(b)
    h = 2166136261
    for x in b[16:]:
        h = ((h ^ x) * 16777619) & 0xFFFFFFFF
    b[8:12], b[12:16] = struct.pack("<I", len(b)), struct.pack("<I", h)
    return bytes(b)
def edit(at, data, reseal=True):
    b = bytearray(good); b[at:at + len(data)] = data
    return seal(b) if reseal else bytes(b)
rng = random.Random(7)
cases = {
    "empty": b"",
    "magic-only": b".SHE",
    "half": good[:len(good) // 2],
    "flipped-bit": edit(60, bytes([good[60] ^ 0x40]), reseal=False),
    "chunk-past-end": edit(20, struct.pack("<I", 0xFFFFFFF0)),
    "bad-part": edit(16 + 8 + good[20] + 8, b"\x63"),
    "noise": bytes(rng.getrandbits(8) for _ in range(4096)),
    "sealed-noise": seal(b".SHE\x01\x00\x10\x00" + bytes(rng.getrandbits(8) for _ in range(2000))),
    "huge": seal(good + b"PADx" + struct.pack("<I", 70000) + bytes(70000)),
}
for name, data in cases.items():
    open(f"{out}/{name}.she", "wb").write(data)
PY

winpath() { echo "Z:${1//\//\\}"; }
# Background colour of the client area below the buttons, as rrggbb.
background() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -format '%[hex:p{'$((X + WIDTH / 2)),$((Y + HEIGHT - 8))'}]' info: | tail -c 6 | tr A-F a-f
}

failures=0
check() {  # check FILE-ARG EXPECT-REFUSED [late]
  local arg=$1 refused=$2 title window colour
  wine "$preview" "$arg" ${3:-} >/dev/null 2>&1 &
  program_pid=$!
  if ! window=$(wait_for_window "^skin preview "); then
    echo "FAIL $arg: no window"; failures=$((failures + 1)); program_pid=""; return
  fi
  sleep 1.5
  title=$(xdotool getwindowname "$window")
  colour=$(background "$window")
  if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "FAIL $arg: the program died"; failures=$((failures + 1))
  elif [[ $refused == yes && ( $title != *"default look" || $colour == 2f6f73 ) ]]; then
    echo "FAIL $arg: skin not refused (title '$title', background $colour)"; failures=$((failures + 1))
  elif [[ $refused == no && ( $title == *"default look" || $colour != 2f6f73 ) ]]; then
    echo "FAIL $arg ${3:-}: skin not applied (title '$title', background $colour)"; failures=$((failures + 1))
  else
    echo "ok   ${arg##*\\} ${3:-}: background #$colour"
  fi
  stop_program
}

for file in "$work"/*.she; do check "$(winpath "$file")" yes; done
check 13 no
check 13 no late
check "$(winpath "$good")" no
[[ $failures == 0 ]] && echo "all passed" || { echo "$failures failed"; exit 1; }
