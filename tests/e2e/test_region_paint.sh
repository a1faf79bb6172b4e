#!/usr/bin/env bash
# The region window on a 1920x1080 screen keeps up with a fast drag: right
# after the last move the outline stands at the pointer, and no outline of
# an earlier position is left behind.
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" 1920x1080
fresh_app_dir
show_patch red 1200x800+40+40
start_main_window
key "$w" alt+x
sleep 2.5  # the frozen screen is taken and shown

xdotool mousemove 100 100 mousedown 1
start=$(date +%s%3N)
# 80 moves along a diagonal, about 12 ms apart: faster than a hand.
for i in $(seq 1 80); do
    xdotool mousemove $((100 + i * 12)) $((100 + i * 8))
    sleep 0.012
done
moved=$(date +%s%3N)
# Final corner (1060,740): poll until the outline reaches it.
settled=""
for i in $(seq 1 20); do
    shot=$(screenshot drag-end)
    if [ "$(pixel "$shot" 1060 400)" = "#000000" ] && [ "$(pixel "$shot" 600 740)" = "#000000" ]; then
        settled=$(date +%s%3N)
        break
    fi
done
log "80 moves took $((moved - start)) ms; outline at the pointer $((${settled:-0} - moved)) ms after the last"
check "outline follows the pointer within 1.5 s of the last move" test -n "$settled" -a $((${settled:-0} - moved)) -le 1500
# Earlier rectangles are gone: their right and bottom edges show the frozen red.
check "no stale outline (x=580)" test "$(pixel "$shot" 580 200)" = "#FF0000"
check "no stale outline (y=420)" test "$(pixel "$shot" 300 420)" = "#FF0000"
check "inside shows the frozen screen" test "$(pixel "$shot" 700 500)" = "#FF0000"
xdotool mouseup 1
sleep 2.5
key "$w" Escape
code=$(wait_exit "$APP_PID" 20)
check "Esc ends the program with exit code 0 (got $code)" test "$code" = 0
e2e_end
