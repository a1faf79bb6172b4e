#!/usr/bin/env bash
# CPU time of a full-screen recording under Wine, for two builds in turn.
# On one 1920x1080 Xvfb, a full-screen xterm scrolls coloured text (or, with
# CONTENT=chromium, Chromium scrolls a long page) while the programs, each
# in a fresh Wine prefix of its own, record the whole screen at 100 ms for
# SECONDS: one after the other, in ROUNDS rounds (default 2), so that
# neither competes with the other for the two cores, and both see the
# content at several moments. The CPU of each prefix's process tree (utime
# + stime from /proc/PID/stat, the program and its wineserver included) is
# summed over each recording and over the save that follows; the X
# server's share is common to both and not counted. On a loaded machine a
# program gets fewer ticks than SECONDS allows (the timer's messages
# coalesce), so the CPU per tick is printed too: ticks are read back from
# the GIF's delays, one period each.
#
# Usage: [ROUNDS=N] bench/wine_recording_cpu.sh BASELINE_BUILD_DIR BUILD_DIR [SECONDS]
# (each directory holds a tovrik.exe; the baseline is reported first).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/e2e/lib.sh"
. "$root/bench/cpu_lib.sh"
builds=("$(cd "${1:?baseline build dir}" && pwd)" "$(cd "${2:?build dir}" && pwd)")
seconds=${3:-30}
ARTIFACTS=$(mktemp -d /tmp/tovrik-cpu.XXXXXX)
E2E_TEMPS+=("$ARTIFACTS")
PREFIXES=()
CONTENT_PID=""

cleanup() {
    [ -n "$CONTENT_PID" ] && kill -- "-$CONTENT_PID" 2>/dev/null
    local p
    for p in "${PREFIXES[@]}"; do
        WINEPREFIX=$p timeout 20 wineserver -k 2>/dev/null
        WINEPREFIX=$p timeout 20 wineserver -w 2>/dev/null
    done
    e2e_cleanup
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# thread_cpu PREFIX: "TID TICKS" per thread of the prefix's tovrik.exe.
thread_cpu() {
    local file pid
    for file in $(grep -l -a -x -z "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${file%/environ}
        [ "$(cat "$pid/comm" 2>/dev/null)" = tovrik.exe ] && process_threads "${pid#/proc/}"
    done
}

start_xvfb 1920x1080
if [ "${CONTENT:-xterm}" = chromium ]; then
    # A long page of text and colour that scrolls by itself.
    page="$ARTIFACTS/page.html"
    {
        echo '<html><body style="font:16px sans-serif;margin:24px">'
        for i in $(seq 1 400); do
            echo "<h2 style=\"color:hsl($((i * 37 % 360)),60%,35%)\">Section $i</h2>"
            echo "<p>Line $i of a page that scrolls: the quick brown fox jumps over the lazy dog, again and" \
                 "again, while a recorder samples the screen. 0123456789 abcdefghijklmnopqrstuvwxyz.</p>"
            echo "<div style=\"height:60px;background:linear-gradient(90deg,hsl($((i * 53 % 360)),70%,60%),#fff)\"></div>"
        done
        echo '<script>let y = 0; setInterval(() => { y += 23;'
        echo 'if (y > document.body.scrollHeight - innerHeight) y = 0; scrollTo(0, y); }, 100);</script></body></html>'
    } >"$page"
    setsid chromium --no-sandbox --user-data-dir="$ARTIFACTS/chrome" --no-first-run --disable-gpu --kiosk \
        --window-position=0,0 --window-size=1920,1080 --disable-background-timer-throttling \
        --disable-renderer-backgrounding --disable-backgrounding-occluded-windows "file://$page" \
        >"$ARTIFACTS/chrome.log" 2>&1 &
else
    # Coloured lines, a new one every 80 ms: the whole screen moves up a line.
    setsid xterm -geometry 240x80+0+0 -fn 8x13 -bg '#202830' -fg '#d0d8e0' -e bash -c \
        'i=0; while :; do i=$((i + 1)); printf "\033[3%dm%6d\033[0m  %s \033[1;3%dm%s\033[0m\n" $((i % 7 + 1)) $i \
         "the quick brown fox jumps over the lazy dog, while a recorder samples the screen" $(((i / 3) % 7 + 1)) \
         "$(printf "%0.s=" $(seq 1 $((i % 90))))"; sleep 0.08; done' >/dev/null 2>&1 &
fi
CONTENT_PID=$!
sleep 8

export WINEDEBUG=-all LANG=zh_CN.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
windows=() apps=()
for i in 0 1; do
    prefix=$(mktemp -d /tmp/tovrik-cpu-prefix.XXXXXX)
    PREFIXES+=("$prefix")
    E2E_TEMPS+=("$prefix")
    WINEPREFIX=$prefix timeout 90 wineboot -i >/dev/null 2>&1
    WINEPREFIX=$prefix timeout 30 wineserver -w 2>/dev/null
    app=$(mktemp -d /tmp/tovrik-cpu-app.XXXXXX)
    E2E_TEMPS+=("$app")
    apps+=("$app")
    cp "${builds[$i]}/tovrik.exe" "$app/"
    (cd "$app" && WINEPREFIX=$prefix exec wine tovrik.exe >"$ARTIFACTS/wine$i.log" 2>&1) &
    E2E_PIDS+=("$!")
    w=""
    for _ in $(seq 1 160); do  # the new window titled tovrik
        for id in $(xdotool search --name '^tovrik$' 2>/dev/null); do
            [[ " ${windows[*]} " == *" $id "* ]] || w=$id
        done
        [ -n "$w" ] && break
        sleep 0.25
    done
    [ -n "$w" ] || { echo "build $i: no window" >&2; exit 1; }
    windows+=("$w")
    sleep 2
    # The interval list (client 57..121, 20..40): open it, take its first item, 100毫秒.
    focus "$w"
    click "$w" 89 30
    xdotool key Home Return
    sleep 0.5
done

rounds=${ROUNDS:-2}
echo "full-screen recording at 100 ms for $seconds s under Wine (1920x1080 Xvfb, ${CONTENT:-xterm} scrolling)," \
     "$rounds rounds of one build after the other"
declare -A recorded own ticks_of
for round in $(seq 0 $((rounds - 1))); do
    for i in 0 1; do
        w=${windows[$i]} prefix=${PREFIXES[$i]} gif="${apps[$i]}/GIF/tovrik$round.GIF"
        key "$w" F2
        start=$(prefix_cpu "$prefix")
        thread_cpu "$prefix" >"$ARTIFACTS/threads-start"
        prefix_processes "$prefix" >"$ARTIFACTS/processes-start"
        wait_title "$w" "录制中..." 10 || echo "build $i did not start recording" >&2
        sleep "$seconds"
        xdotool key --window "$w" F2
        stop=$(prefix_cpu "$prefix")
        thread_cpu "$prefix" >"$ARTIFACTS/threads-stop"
        prefix_processes "$prefix" >"$ARTIFACTS/processes-stop"
        wait_file "$gif" 120 || echo "build $i: no GIF $gif" >&2
        wait_title "$w" "GIF录制工具" 60 >/dev/null
        saved=$(prefix_cpu "$prefix")
        summary=$(/usr/bin/python3 "$root/bench/gif_summary.py" "$gif" 2>&1)
        tick_count=$(/usr/bin/python3 "$root/bench/gif_summary.py" --ticks 10 "$gif" 2>/dev/null || echo 0)
        awk -v a="$start" -v b="$stop" -v c="$saved" -v s="$seconds" -v n="$tick_count" -v r="$round" \
            -v name="${builds[$i]}" -v size="$(stat -c %s "$gif" 2>/dev/null)" -v summary="$summary" 'BEGIN {
            printf "  round %d, %s: %.2f s CPU while recording (%.0f%% of a core), %.2f s for the stop and save\n", r,
                   name, b - a, 100 * (b - a) / s, c - b
            if (n > 0) printf "    %d ticks, %.1f ms CPU per tick; GIF %s bytes, %s\n", n, 1000 * (b - a) / n, size, summary
        }'
        # The program's busiest threads over the recording (its user-interface
        # thread and the encoder's), and each process, per tick.
        busiest_threads "$ARTIFACTS/threads-start" "$ARTIFACTS/threads-stop" "$tick_count"
        process_shares "$ARTIFACTS/processes-start" "$ARTIFACTS/processes-stop" "$tick_count"
        recorded[$i]=$(awk -v t="${recorded[$i]:-0}" -v a="$start" -v b="$stop" 'BEGIN { print t + b - a }')
        # The program and its wineserver alone: Wine's winedevice.exe polls
        # about as much whether a program records or not.
        own[$i]=$(awk -v t="${own[$i]:-0}" -v hz="$ticks" 'NR == FNR { s[$1] = $2; next }
            $1 == "tovrik.exe" || $1 ~ /^wineserver/ { t += ($2 - s[$1]) / hz } END { print t }' \
            "$ARTIFACTS/processes-start" "$ARTIFACTS/processes-stop")
        ticks_of[$i]=$((${ticks_of[$i]:-0} + tick_count))
    done
done
awk -v a="${recorded[0]}" -v b="${recorded[1]}" -v ta="${ticks_of[0]}" -v tb="${ticks_of[1]}" \
    -v oa="${own[0]}" -v ob="${own[1]}" 'BEGIN {
    if (a > 0) printf "  second / first, all rounds: %.2f of the CPU while recording", b / a
    if (a > 0 && ta > 0 && tb > 0) printf ", %.2f of the CPU per tick", (b / tb) / (a / ta)
    print ""
    if (oa > 0 && ta > 0 && tb > 0)
        printf "  the program and its wineserver alone: %.1f and %.1f ms per tick, %.2f\n", 1000 * oa / ta,
               1000 * ob / tb, (ob / tb) / (oa / ta)
}'
