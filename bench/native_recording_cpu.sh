#!/usr/bin/env bash
# CPU time of a full-screen recording by three recorders on the same content:
# the native program, the Windows program under Wine, and byzanz-record.
# On one 1920x1080 Xvfb with openbox, Chromium shows a long page of text and
# photos (bench/capture_real_screens.py's page) full screen; for each
# recorder in turn the page goes back to its top and xdotool scrolls it four
# times a second while the recorder takes the whole screen at 100 ms for
# SECONDS. CPU is utime + stime from /proc: the native process; the Wine
# prefix's processes (program and wineserver); byzanz-record as /usr/bin/time
# reports it. For the two programs it runs from F2 to the GIF on disk, the
# save included, as byzanz's includes its own. Each GIF must decode in ffmpeg.
#
# Usage: bench/native_recording_cpu.sh NATIVE_BUILD_DIR WIN32_BUILD_DIR [SECONDS]
# (build/native holds tovrik, build/win32 tovrik.exe). Needs the packages of
# bench/setup_bench.sh and byzanz. GIFs and logs stay in build/bench-artifacts/native-cpu.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/e2e/lib.sh"
. "$root/tests/e2e/lib_more.sh"
. "$root/bench/cpu_lib.sh"
native_build=$(cd "${1:?native build dir}" && pwd)
win32_build=$(cd "${2:?win32 build dir}" && pwd)
seconds=${3:-30}
ARTIFACTS="$root/build/bench-artifacts/native-cpu"
rm -rf "$ARTIFACTS"
mkdir -p "$ARTIFACTS"
PREFIX=""
SCROLL_PID=""
[ -x "$native_build/tovrik" ] || { echo "no tovrik in $native_build" >&2; exit 2; }
[ -f "$win32_build/tovrik.exe" ] || { echo "no tovrik.exe in $win32_build" >&2; exit 2; }
command -v byzanz-record >/dev/null || { echo "byzanz-record is not installed" >&2; exit 2; }

CHROMIUM_PID=""
cleanup() {
    [ -n "$SCROLL_PID" ] && kill "$SCROLL_PID" 2>/dev/null
    # Chromium's own processes, in the session it leads.
    if [ -n "$CHROMIUM_PID" ]; then
        kill -- "-$CHROMIUM_PID" 2>/dev/null
        timeout 10 tail --pid="$CHROMIUM_PID" -f /dev/null
        sleep 1
    fi
    if [ -n "$PREFIX" ]; then
        WINEPREFIX=$PREFIX timeout 20 wineserver -k 2>/dev/null
        WINEPREFIX=$PREFIX timeout 20 wineserver -w 2>/dev/null
    fi
    e2e_cleanup
}
trap cleanup EXIT
trap 'exit 143' TERM INT

scratch=$(mktemp -d /tmp/tovrik-native-cpu.XXXXXX)
E2E_TEMPS+=("$scratch")
export HOME=$scratch LANG=zh_CN.UTF-8 NO_AT_BRIDGE=1 GDK_BACKEND=x11
start_xvfb 1920x1080
openbox --sm-disable >/dev/null 2>&1 &
E2E_PIDS+=("$!")
sleep 1

page="$scratch/page.html"
/usr/bin/python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import capture_real_screens as c; c.page_html(sys.argv[2])' \
    "$root/bench" "$page"
setsid chromium --no-sandbox --no-first-run --no-default-browser-check --disable-gpu --password-store=basic \
    --disable-features=Translate,MediaRouter --user-data-dir="$scratch/chromium" --kiosk \
    --window-position=0,0 --window-size=1920,1080 "file://$page" >"$ARTIFACTS/chromium.log" 2>&1 &
CHROMIUM_PID=$!
for _ in $(seq 1 240); do
    page_window=$(xdotool search --onlyvisible --name '^corpus page' 2>/dev/null | head -1)
    [ -n "$page_window" ] && break
    sleep 0.25
done
[ -n "$page_window" ] || { echo "Chromium did not show the page" >&2; exit 1; }
sleep 5  # text and photos drawn

# The Wine prefix boots before any measurement.
PREFIX=$(mktemp -d /tmp/tovrik-native-cpu-prefix.XXXXXX)
E2E_TEMPS+=("$PREFIX")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
WINEPREFIX=$PREFIX timeout 120 wineboot -i >/dev/null 2>&1
WINEPREFIX=$PREFIX timeout 30 wineserver -w 2>/dev/null

# The page back at its top, then scrolled four times a second for SECONDS.
start_scrolling() {
    timeout 5 xdotool windowactivate --sync "$page_window" >/dev/null 2>&1
    xdotool mousemove 960 600 key ctrl+Home
    sleep 1
    (for _ in $(seq 1 $((seconds * 4 + 8))); do xdotool click 5; sleep 0.25; done) &
    SCROLL_PID=$!
}
stop_scrolling() { kill "$SCROLL_PID" 2>/dev/null; wait "$SCROLL_PID" 2>/dev/null; SCROLL_PID=""; }

# client_point WINDOW X Y: the screen point of a client-area point.
client_point() {
    local cx cy
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "cx=" $4 } /Absolute upper-left Y/ { print "cy=" $4 }')"
    echo "$((cx + $2)) $((cy + $3))"
}

# press_f2 NAME WINDOW start|stop: F2 as each program takes it: the native
# program's grab takes it whatever has the focus (Chromium here); Wine's
# only reaches a Wine window that has the X focus. To start, the Wine
# window gets the focus and the key; to stop, the key is sent to the
# minimized window alone (giving it the focus first made Wine see the one
# press twice under openbox: the recording stopped and started again).
press_f2() {
    if [ "$1" != wine ]; then
        xdotool key F2
    elif [ "$3" = start ]; then
        key "$2" F2
    else
        xdotool key --window "$2" F2
    fi
}

# measure NAME WINDOW GIF CPU_COMMAND...: with the page scrolling, F2,
# SECONDS of recording, F2 and the GIF saved; CPU_LINE is what the command
# says at the start, the stop and once saved.
measure() {
    local name=$1 w=$2 gif=$3 a b c
    shift 3
    start_scrolling
    press_f2 "$name" "$w" start
    a=$("$@")
    wait_title "$w" "录制中..." 10 || echo "$name: did not start recording" >&2
    sleep "$seconds"
    press_f2 "$name" "$w" stop
    b=$("$@")
    wait_file "$gif" 120 || echo "$name: no GIF" >&2
    # Once saved the title comes back; if it does not, the program is
    # recording again and its figures would count that too.
    wait_title "$w" "GIF录制工具" 60 || { echo "$name: still recording after the second F2" >&2; exit 1; }
    c=$("$@")
    stop_scrolling
    CPU_LINE=("$a" "$b" "$c")
}

# report NAME CPU_START CPU_STOP CPU_SAVED GIF: one line, and the GIF checked.
declare -A total per_tick
undecodable=0
report() {
    local name=$1 gif=$5 summary ticks_seen
    summary=$(/usr/bin/python3 "$root/bench/gif_summary.py" "$gif" 2>&1)
    ticks_seen=$(/usr/bin/python3 "$root/bench/gif_summary.py" --ticks 10 "$gif" 2>/dev/null || echo 0)
    total[$name]=$(awk -v a="$2" -v c="$4" 'BEGIN { printf "%.2f", c - a }')
    per_tick[$name]=$(awk -v a="$2" -v c="$4" -v t="$ticks_seen" 'BEGIN { printf "%.2f", (t > 0 ? 1000 * (c - a) / t : 0) }')
    awk -v n="$name" -v a="$2" -v b="$3" -v c="$4" -v t="$ticks_seen" -v s="$summary" \
        'BEGIN { printf "  %-7s %6.2f s CPU (%.2f recording, %.2f stop and save); %d ticks of 100 ms, %.1f ms a tick\n",
                 n, c - a, b - a, c - b, t, (t > 0 ? 1000 * (c - a) / t : 0)
                 printf "    GIF: %s\n", s }'
    if ffmpeg_decodes "$gif"; then
        echo "    ffmpeg decodes it"
    else
        echo "    FAIL: ffmpeg cannot decode $gif"
        undecodable=$((undecodable + 1))
    fi
}

# --- the native program
app="$scratch/native"
mkdir -p "$app"
cp "$native_build/tovrik" "$app/"
(cd "$app" && exec ./tovrik >"$ARTIFACTS/native.log" 2>&1) &
native_pid=$!
E2E_PIDS+=("$native_pid")
w=$(wait_shown_window tovrik 30) || { echo "native: no window" >&2; exit 1; }
sleep 1
# The interval list: the wheel up over it to its first item, 100毫秒.
xdotool mousemove $(client_point "$w" 89 30) click --repeat 12 --delay 60 4
sleep 0.5
process_threads "$native_pid" >"$ARTIFACTS/native-threads-before"
measure native "$w" "$app/GIF/tovrik0.GIF" pid_cpu "$native_pid"
native_line=("${CPU_LINE[@]}")
process_threads "$native_pid" >"$ARTIFACTS/native-threads-after"
key "$w" Escape
sleep 1

# --- the Windows program under Wine
app="$scratch/wine"
mkdir -p "$app"
cp "$win32_build/tovrik.exe" "$app/"
(cd "$app" && WINEPREFIX=$PREFIX exec wine tovrik.exe >"$ARTIFACTS/wine.log" 2>&1) &
E2E_PIDS+=("$!")
w=$(wait_window tovrik 60) || { echo "wine: no window" >&2; exit 1; }
sleep 2
focus "$w"
click "$w" 89 30
xdotool key Home Return
sleep 0.5
measure wine "$w" "$app/GIF/tovrik0.GIF" prefix_cpu "$PREFIX"
wine_line=("${CPU_LINE[@]}")

# --- byzanz-record
start_scrolling
/usr/bin/time -f '%U %S' -o "$ARTIFACTS/byzanz.time" \
    byzanz-record --duration="$seconds" --delay=0 -x 0 -y 0 -w 1920 -h 1080 "$ARTIFACTS/byzanz.gif" \
    >"$ARTIFACTS/byzanz.log" 2>&1
stop_scrolling
byzanz_cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$ARTIFACTS/byzanz.time")

cp "$scratch/native/GIF/tovrik0.GIF" "$ARTIFACTS/native.gif" 2>/dev/null
cp "$scratch/wine/GIF/tovrik0.GIF" "$ARTIFACTS/wine.gif" 2>/dev/null
echo "full-screen recording at 100 ms for $seconds s (1920x1080 Xvfb, Chromium scrolling a page of text and photos)"
report native "${native_line[@]}" "$ARTIFACTS/native.gif"
busiest_threads "$ARTIFACTS/native-threads-before" "$ARTIFACTS/native-threads-after" \
    "$(/usr/bin/python3 "$root/bench/gif_summary.py" --ticks 10 "$ARTIFACTS/native.gif" 2>/dev/null || echo 0)"
report wine "${wine_line[@]}" "$ARTIFACTS/wine.gif"
report byzanz 0 "$byzanz_cpu" "$byzanz_cpu" "$ARTIFACTS/byzanz.gif"
# A loaded machine makes a program miss ticks (Wine's timer messages
# coalesce): the CPU per tick compares the work done, the total the cost.
awk -v n="${total[native]}" -v w="${total[wine]}" -v b="${total[byzanz]}" \
    -v tn="${per_tick[native]}" -v tw="${per_tick[wine]}" -v tb="${per_tick[byzanz]}" 'BEGIN {
    if (w > 0 && tw > 0) printf "  native / wine:   %.2f of the CPU, %.2f per tick (goal at most 0.5)\n", n / w, tn / tw
    if (b > 0 && tb > 0) printf "  native / byzanz: %.2f of the CPU, %.2f per tick (goal at most 1.0)\n", n / b, tn / tb
}'
[ "$undecodable" -eq 0 ]
