#!/usr/bin/env bash
# Region selection: Alt+X opens the frozen full-screen region window, Esc
# closes it; a drag draws the outline, releasing closes the window, and the
# next recording has the dragged size.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
fresh_app_dir
show_patch red 400x300+100+100
start_main_window

r=$(open_region_window "$w") || true
check "Alt+X opens a full-screen region window" test -n "$r"
if [ -n "$r" ]; then
    key "$r" Escape
    sleep 1
    check "Esc closes the region window" region_gone "$r"
fi
check "program still running" kill -0 "$APP_PID"

r=$(open_region_window "$w") || true
check "region window opens again" test -n "$r"
if [ -n "$r" ]; then
    sleep 0.5
    xdotool mousemove 150 150 mousedown 1
    sleep 0.2
    xdotool mousemove 250 220
    sleep 0.2
    xdotool mousemove 350 300
    sleep 0.8
    shot=$(screenshot dragging)
    check "outline drawn: top edge" test "$(pixel "$shot" 250 150)" = "#000000"
    check "outline drawn: right edge" test "$(pixel "$shot" 350 220)" = "#000000"
    check "inside the outline the frozen screen shows" test "$(pixel "$shot" 250 220)" = "#FF0000"
    xdotool mouseup 1
    check "releasing closes the region window" region_gone "$r"
    screenshot released >/dev/null
    check "program survives the window closing itself" kill -0 "$APP_PID"
fi

key "$w" F2
check "recording started" wait_title "$w" "录制中..." 10
sleep 1.5
key "$w" F2
gif="$APP_DIR/GIF/tovrik0.GIF"
check "recording saved" wait_file "$gif" 20
sleep 1
if [ -f "$gif" ]; then
    cp "$gif" "$ARTIFACTS/"
    check "GIF has the dragged size 200x150" test "$(identify -format '%W,%H\n' "$gif" | head -1)" = "200,150"
    gif_first_frame "$gif" "$ARTIFACTS/first.png"
    check "GIF shows the region's content" test "$(pixel "$ARTIFACTS/first.png" 100 75)" = "#FF0000"
fi

key "$w" Escape
code=$(wait_exit "$APP_PID" 20)
check "Esc ends the program with exit code 0 (got $code)" test "$code" = 0
e2e_end
