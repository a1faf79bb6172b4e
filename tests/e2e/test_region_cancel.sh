#!/usr/bin/env bash
# Region choices that select nothing: Esc in the middle of a drag, and a
# click without dragging, both leave the region as it was; the next
# recording shows that region, not one moved to the press point or empty.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_more.sh"
e2e_begin "$1"
fresh_app_dir
show_patch red 400x300+100+100
# The bare root is black: a patch in the corner shows a black strip.
show_patch blue 200x150+$((SCREEN_W - 200))+$((SCREEN_H - 150))
start_main_window

# record NAME: F2, a short wait, F2; true once GIF\NAME is written.
record() {
    key "$w" F2
    wait_title "$w" "录制中..." 10 || { fail "recording did not start"; return 1; }
    sleep 1.2
    key "$w" F2
    wait_file "$APP_DIR/GIF/$1" 20 || { fail "no GIF\\$1"; return 1; }
    sleep 1
    cp "$APP_DIR/GIF/$1" "$ARTIFACTS/"
}

# The frames are judged by the two patches: say so when one is not shown.
patches_shown() {
    local shot
    shot=$(screenshot "$1")
    [ "$(pixel "$shot" 250 250)" = "#FF0000" ] && [ "$(pixel "$shot" $((SCREEN_W - 3)) $((SCREEN_H - 3)))" = "#0000FF" ]
}

# Press, drag, Esc, then release: the region stays the whole screen.
r=$(open_region_window "$w") || true
check "region window opens" test -n "$r"
if [ -n "$r" ]; then
    sleep 0.5
    xdotool mousemove 600 500 mousedown 1
    sleep 0.2
    xdotool mousemove 700 600
    sleep 0.3
    key "$r" Escape
    check "Esc closes the region window during the drag" region_gone "$r"
    xdotool mouseup 1
    sleep 0.5
fi
check "both patches shown before the first recording" patches_shown before-first
if record tovrik0.GIF; then
    gif="$APP_DIR/GIF/tovrik0.GIF"
    check "after Esc the recording is the whole screen" test "$(gif_size "$gif")" = "$SCREEN_W,$SCREEN_H"
    check "its frame is not shifted by the press point" test "$(first_pixel "$gif" 250 250)" = "#FF0000"
    check "no black strip at the bottom right" \
        test "$(first_pixel "$gif" $((SCREEN_W - 3)) $((SCREEN_H - 3)))" = "#0000FF"
fi

# A real selection, then a click without dragging: the selection holds.
r=$(open_region_window "$w") || true
if [ -n "$r" ]; then
    sleep 0.5
    xdotool mousemove 150 150 mousedown 1
    sleep 0.2
    xdotool mousemove 250 220
    sleep 0.2
    xdotool mousemove 350 300
    sleep 0.3
    xdotool mouseup 1
    check "the drag closes the region window" region_gone "$r"
fi
r=$(open_region_window "$w") || true
check "region window opens for the click" test -n "$r"
if [ -n "$r" ]; then
    sleep 0.5
    xdotool mousemove 500 400 click 1
    check "a click closes the region window" region_gone "$r"
fi
check "both patches shown before the second recording" patches_shown before-second
if record tovrik1.GIF; then
    gif="$APP_DIR/GIF/tovrik1.GIF"
    check "after the click the recording keeps the dragged size" test "$(gif_size "$gif")" = "200,150"
    check "and shows the dragged part of the screen" test "$(first_pixel "$gif" 100 75)" = "#FF0000"
fi

key "$w" Escape
code=$(wait_exit "$APP_PID" 20)
check "Esc ends the program with exit code 0 (got $code)" test "$code" = 0
e2e_end
