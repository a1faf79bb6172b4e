#!/usr/bin/env bash
# Start and end: the window comes up titled tovrik, every visible unit drawn
# in the start-up skin's colours (check_skin.py), a button under the pointer
# and one held down in the skin's hot and pressed looks; Esc ends the program
# with exit code 0; closing the window through the window manager (Alt+F4)
# does too.
. "$(dirname "$0")/lib.sh"
native_begin "$1"
fresh_app_dir
start_main_window

shot_window "$w" "$ARTIFACTS/main-window.png"
log "client area ${WIN_W}x$WIN_H at $CX,$CY"
# The layout's 266x159 is the framed window's size; its client area is smaller.
check "client area about the layout's size ($WIN_W x $WIN_H)" test "$WIN_W" -ge 250 -a "$WIN_W" -le 290 -a "$WIN_H" -ge 125 -a "$WIN_H" -le 170
# skin_shown NAME [check_skin.py options]: the window as it is now, checked.
skin_shown() {
    local name=$1
    shift
    shot_window "$w" "$ARTIFACTS/$name.png"
    /usr/bin/python3 "$E2E_ROOT/tests/e2e_native/check_skin.py" "$ARTIFACTS/$name.png" "$@" >"$ARTIFACTS/$name.txt"
    local failed=$?
    grep '^FAIL' "$ARTIFACTS/$name.txt" >&2
    return "$failed"
}
check "units drawn in skin 13's colours" skin_shown skin
# The pointer over a button, then a button held down (and let go elsewhere,
# so nothing is clicked): the skin's hot and pressed looks.
xdotool mousemove --window "$w" 197 107
sleep 0.5
check "另存GIF图片 under the pointer: the skin's hot look" skin_shown hot --hot '另存GIF图片(&S)'
xdotool mousemove --window "$w" 69 107 mousedown 1
sleep 0.5
check "开始录制GIF held down: the skin's pressed look" skin_shown pressed --pressed '开始录制GIF(F2)'
xdotool mousemove 1700 1000 mouseup 1
sleep 0.5
check "let go away from it: no recording" test "$(xdotool getwindowname "$w")" = tovrik
# The drop-down's list opens in a window of its own: the skin's list face
# (#FFFFFF), the item under the pointer in the list's hot colour (#F2B84B).
before=$(xdotool search --onlyvisible --class '' 2>/dev/null)
click "$w" 89 30
list=""
for i in $(seq 1 20); do
    for id in $(xdotool search --onlyvisible --class '' 2>/dev/null); do
        echo "$before" | grep -qx "$id" && continue
        window_geometry "$id"
        [ "$WIN_H" -gt 100 ] && list=$id
    done
    [ -n "$list" ] && break
    sleep 0.25
done
if [ -n "$list" ]; then
    sleep 0.5
    client_origin "$list"
    window_geometry "$list"
    crop "$(screenshot list-open)" "${WIN_W}x${WIN_H}+${CX}+${CY}" "$ARTIFACTS/list.png"
    check "the list's face is the skin's list colour" test "$(top_colour "$ARTIFACTS/list.png")" = '#FFFFFF'
    hot=$(colour_share "$ARTIFACTS/list.png" '#F2B84B' 2%)
    check "the item under the pointer in the list's hot colour ($hot)" awk -v s="$hot" 'BEGIN { exit !(s > 0.04) }'
    xdotool key Escape
    check "Esc closes the list" region_gone "$list"
else
    fail "clicking the drop-down opens no list"
fi

check "skin 13's window colour $SKIN_WINDOW is the commonest" test "$(top_colour "$ARTIFACTS/main-window.png")" = "$SKIN_WINDOW"
check "the GIF folder is made beside the program" wait_file "$APP_DIR/GIF" 5
native_quit "$w" "first start"

start_main_window
focus "$w"
xdotool key --clearmodifiers alt+F4
code=$(wait_exit "$APP_PID" 20)
check "Alt+F4 (the window manager's close) ends the program (exit code $code)" test "$code" = 0
e2e_end
